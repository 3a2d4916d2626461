#pragma once
#include "platform/menus.h"

// The application's one menu bar: File, Edit, "Zorvane" and Window. It performs nothing
// itself; the application, windows and edit fields register handlers under the entries' names.
class Menu : public platform::MenuBar {
 public:
  Menu();
  // Each builds one menu: File, Edit, "Zorvane", Window.
  void Untitled1();
  void Untitled2();
  void Untitled3();
  void Untitled4();

 private:
  void Build(const char* heading);
};

// The single menu bar, built on the first call.
Menu& TheMenu();
// Drops the menu bar at the end of the program (the next TheMenu builds a new one).
void ReleaseMenu();

// The entries that other parts of the program enable or handle, found by name in the
// application's menu bar (nullptr when no menu bar is installed).
namespace appmenu {
platform::AppleMenuItem* aboutmenu();
platform::MenuItem* windowMainWindow();
platform::MenuItem* VideoGrabMenu();
platform::MenuItem* VideoDeckControl();
platform::MenuItem* ResetVideoDevices();
platform::MenuItem* VideoSetteingsMenu();
platform::MenuItem* EditSelectAll();
platform::MenuItem* FileSave();
platform::MenuItem* FileClose();
platform::MenuItem* FileImport();
platform::MenuItem* FileAdd();
platform::MenuItem* FileOpen();
}  // namespace appmenu
