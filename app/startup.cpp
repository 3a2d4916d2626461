/*
 * Brings the program up, runs its event loop and takes it down again. The delegate and the menu
 * handlers hold no pointer to the application object: they call TheApp() at each event, so they
 * reach the current object even after ResetApp has replaced it.
 */
#include "app/startup.h"

#include "app/app.h"
#include "app/file_types.h"
#include "app/menu_bar.h"
#include "app/pictures.h"
#include "app/vxm_module.h"
#include "platform/menus.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace app {

namespace {

// Hands the runtime's application events to the application object.
class AppEvents : public platform::ApplicationDelegate {
 public:
  void Open() override { TheApp().Event_Open(); }
  void Close() override { TheApp().Event_Close(); }
  void Deactivate() override { TheApp().Event_Deactivate(); }
  void EnableMenuItems() override { TheApp().Event_EnableMenuItems(); }
};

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
  platform::AddAppMenuHandler("windowMainWindow",
                              [] { return TheApp()._windowMainWindow_Action(); });
  platform::AddAppMenuHandler("aboutmenu", [] { return TheApp()._aboutmenu_Action(); });
}

void PrepareStart() {
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
}

int _Main() {
  PrepareStart();
  const int code = platform::RunEventLoop();
  ReleaseAll();
  return code;
}

void ReleaseAll() {
  platform::CloseAllWindows();
  platform::DestroyClosedWindows();
  platform::ClearAppMenuHandlers();
  // Only this file's own delegate is removed; one that other code has set since stays in place.
  if (platform::CurrentApplicationDelegate() == &gEvents) platform::SetApplicationDelegate(nullptr);
  pictures::ReleaseAll();
  using namespace VXMModule;
  // These are the same globals that ClearDocumentGlobals resets, so a new one belongs in both
  // lists.
  for (std::string* s : {&docwidth, &docheight, &docres, &docmode, &docloc, &docpar, &docname,
                         &tempfile, &docchannels, &tempsepfile})
    s->clear();
  tempsize = 0;
  // The menu bar goes last, after the windows and the menu handlers.
  ReleaseMenu();
}

}  // namespace app
