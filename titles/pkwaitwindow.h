#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The small window that stands in front while a build runs: the message, the note that Esc
// stops the build, and the rows done so far.
class pkwaitwindow : public platform::Window {
 public:
  pkwaitwindow();

  platform::StaticText* StaticText1 = nullptr;
  platform::StaticText* StaticText2 = nullptr;
  platform::ProgressBar* ProgressBar1 = nullptr;

 protected:
  void Layout() override;
  void CreateControls() override;
};

// The getter: the one progress window, made on first use and hidden between builds.
class pkwaitwindow& pkwaitwindow();
