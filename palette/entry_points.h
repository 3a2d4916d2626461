#pragma once
#include <functional>
#include <string>

class mainwindow;

// What the palette starts lies in the layers above it (the format actions, the production save,
// the Plinthwick title list, the Zorvane capture window, Photo-Video, the Advanced Preferences
// window, the About window and the update check). The palette never includes them: it calls
// these entry points, and the shell sets them once at start-up (shell::WireEntryPoints). Until an
// entry point is set, its buttons, shortcut and mini-palette button do nothing at all.
namespace palette {

struct EntryPoints {
  // The format actions. New Image holds the mini palette's New button pressed while it works.
  std::function<void(class mainwindow& palette)> createNewFile;
  std::function<void(class mainwindow& palette)> prepGraphic;
  std::function<void(class mainwindow& palette)> prepVideoStill;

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

  // The shell's: the About window, and the page the palette's socket received for the update
  // check.
  std::function<void()> showAbout;
  std::function<void(const std::string& url, int status, const std::string& content)>
      updatePageReceived;
};

EntryPoints& Entries();

}  // namespace palette
