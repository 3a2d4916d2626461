#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The About window: the banner with the running version on it, the legal notice, the maker's
// logo and OK.
class aboutwindow : public platform::Window {
 public:
  aboutwindow();

  platform::Canvas* Canvas1 = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::StaticText* version = nullptr;
  platform::PushButton* PushButton1 = nullptr;  // "OK"
  platform::Canvas* Canvas2 = nullptr;
  platform::Separator* Separator1 = nullptr;

  void PushButton1_Action();
  void Event_Open() override;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}
};

// The getter: the one About window, created on first use.
class aboutwindow& aboutwindow();

// The legal notice and the maker's addresses, as the About window shows them.
std::string AboutNotice();
