#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The update notice: both version texts and two buttons, Download and Later.
class webmessagewindow : public platform::Window {
 public:
  webmessagewindow();

  platform::Canvas* Canvas1 = nullptr;
  platform::StaticText* webmessagetext = nullptr;
  platform::PushButton* PushButton1 = nullptr;  // "Download"
  platform::PushButton* PushButton2 = nullptr;  // "Later"
  platform::StaticText* StaticText1 = nullptr;
  platform::StaticText* webversiontext = nullptr;

  void PushButton1_Action();
  void PushButton2_Action();
  void Event_Open() override;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}
};

// The getter: the one notice, created on first use.
class webmessagewindow& webmessagewindow();
