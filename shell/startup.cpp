/*
 * Connects the parts of the program, runs the event loop and takes everything down again.
 * Preparation installs the application delegate, the menu handlers and the entry points, through
 * which the palette reaches code it does not know itself. Events then arrive through the delegate
 * and are passed to the shell's functions. The release undoes the wiring once the loop has ended,
 * in an order that lets windows go before the things they use.
 */
#include "shell/startup.h"

#include "app/app.h"
#include "app/file_types.h"
#include "app/menu_bar.h"
#include "app/pictures.h"
#include "app/vxm_module.h"
#include "capture/capture_window.h"
#include "formats/format_actions.h"
#include "ftp/delivery.h"
#include "ftp/favourites.h"
#include "ftp/ftp_globals.h"
#include "ftp/prefswindow.h"
#include "palette/entry_points.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "photovideo/photovideowindow.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "save/ftp_delivery.h"
#include "save/production_save.h"
#include "shell/about_window.h"
#include "shell/app_events.h"
#include "shell/update_check.h"
#include "titles/launcher.h"

namespace shell {

namespace {

// Hands the runtime's application events to the shell.
class AppEvents : public platform::ApplicationDelegate {
 public:
  void Open() override { Event_Open(); }
  void Close() override { Event_Close(); }
  void Deactivate() override { Event_Deactivate(); }
  void EnableMenuItems() override { Event_EnableMenuItems(); }
};

// The runtime is given this object's address, so it has static lifetime and outlasts the event
// loop.
AppEvents gEvents;

}  // namespace

void _InitFileTypes() {
  FileTypes::_Initialize();
}

void _NewAppInstance() {
  ResetApp();
  platform::SetAppMenuBar(&TheMenu());
  platform::SetApplicationDelegate(&gEvents);
}

void _ApplicationAddMenuHandlers() {
  platform::AddAppMenuHandler("windowMainWindow", [] { return _windowMainWindow_Action(); });
  platform::AddAppMenuHandler("aboutmenu", [] { return _aboutmenu_Action(); });
}

void WireEntryPoints() {
  // A reference to the shared table, so the assignments below change what the palette calls, not a
  // copy.
  palette::EntryPoints& e = palette::Entries();
  // The mini window is fetched when the entry point is called, not while wiring; the other windows
  // below are fetched just as late.
  e.createNewFile = [](class mainwindow& p) { formats::CreateNewFile(p, miniwindow()); };
  e.prepGraphic = [](class mainwindow& p) { formats::PrepGraphic(p); };
  e.prepVideoStill = [](class mainwindow& p) { formats::PrepVideoStill(p); };
  e.showAbout = [] { aboutwindow().SetVisible(true); };
  e.updatePageReceived = UpdatePageReceived;
  e.saveProductionFile = [](class mainwindow& p) { save::StartProductionSave(p); };
  e.plinthwick = [](class mainwindow& p) { titles::Plinthwick(p); };
  e.showPhotoVideoWindow = [] { photovideowindow().SetVisible(true); };
  e.photoVideoQuickRun = [] { photovideowindow().quickrun(); };
  e.showCaptureWindow = [] { CaptureWindow().SetVisible(true); };
  e.showAdvancedPreferences = [] { PrefsWindow().SetVisible(true); };
  // FTP delivery: the production save's FTP hooks and the sessions' status sink.
  ftp::InstallDelivery();
  // The save window's favourites popup, from the favourites file.
  save::Ftp().fillFavourites = [](platform::PopupMenu& popup) { ftp::FillFavouritesPopup(popup); };
}

void PrepareStart() {
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
  WireEntryPoints();
}

int _Main() {
  // Must come before the loop: the Open event starts the update check, whose answer returns
  // through the updatePageReceived entry point.
  PrepareStart();
  // What a killed run left behind in the temporary folder goes now.
  ftp::RemoveLeftTemporaryFolders();
  const int code = platform::RunEventLoop();
  ReleaseAll();
  return code;
}

bool ConfirmQuit() {
  return ftp::ConfirmQuit();
}

void ReleaseAll() {
  // First, so that no session reports into a window that is closing; the temporary files go.
  ftp::ReleaseDelivery();
  // Closing and destroying are separate steps, and both come before the pictures and the menu bar
  // are released, because windows are set up with backdrops and a menu bar from there.
  platform::CloseAllWindows();
  platform::DestroyClosedWindows();
  platform::ClearAppMenuHandlers();
  // Cleared only while it is still this file's delegate, so one installed by other code is left in
  // place.
  if (platform::CurrentApplicationDelegate() == &gEvents) platform::SetApplicationDelegate(nullptr);
  // Assigning an empty value drops all the entry points at once, including any added later.
  palette::Entries() = {};
  save::Ftp() = {};
  pictures::ReleaseAll();
  VXMModule::ClearDocumentGlobals();
  // Last, since the windows were given the address of this menu bar.
  ReleaseMenu();
}

}  // namespace shell
