#pragma once
#include <functional>

class mainwindow;

// What the palette starts in parts of the program that are built on their own: the production
// save, the Plinthwick title list, the Zorvane capture window, Photo-Video and the Advanced
// Preferences window. Each part sets its entry points once at start-up; until then an entry
// point is empty, and its buttons, shortcut and mini-palette button do nothing at all.
namespace palette {

struct EntryPoints {
  // The production save of the front document (the save window or the quick save), with its
  // own busy indication (BusyIndication, mini-palette button "savebutton" when `minibutton4` is
  // 0). The palette's button and the mini palette ask chkopndoc first; the S shortcut does not.
  std::function<void(class mainwindow& palette)> saveProductionFile;
  // The Plinthwick title list for the front document, with its own busy indication
  // ("savebutton" held when `minibutton4` is 1). It leaves `pkopen` alone: the buttons set it
  // when the window with the class name "plinthwickwindow" shows once it has returned.
  std::function<void(class mainwindow& palette)> plinthwick;
  // Makes the capture window visible, creating it on first use (its Open event clears `pkopen`).
  std::function<void()> showCaptureWindow;
  // Makes the Photo-Video window visible, for a folder of pictures.
  std::function<void()> showPhotoVideoWindow;
  // Converts the open document with the Photo-Video window's settings.
  std::function<void()> photoVideoQuickRun;
  // Makes the Advanced Preferences window visible.
  std::function<void()> showAdvancedPreferences;
};

EntryPoints& Entries();

}  // namespace palette
