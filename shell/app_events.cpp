#include "shell/app_events.h"

#include <charconv>

#include "app/app.h"
#include "app/build_info.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "palette/mainwindow.h"
#include "photovideo/photovideowindow.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "scripts/bridge.h"
#include "shell/about_window.h"
#include "shell/update_check.h"

namespace shell {

namespace {

// The number that begins the text before its first "."; 0 when it does not begin with one.
double LeadingVersionNumber(const std::string& answer) {
  const std::string first = answer.substr(0, answer.find('.'));
  long long value = 0;
  const char* begin = first.data();
  if (!first.empty() && first[0] == '+') ++begin;
  auto r = std::from_chars(begin, first.data() + first.size(), value);
  if (r.ec == std::errc::result_out_of_range) return first[0] == '-' ? -1.0 : 1e18;
  return r.ec == std::errc() ? static_cast<double>(value) : 0.0;
}

}  // namespace

std::string ScriptingPluginMessage() {
  return "Vexmoor PRO requires the Photoshop Scripting plug-in to be installed in the Photoshop "
         "extensions folder.  Please refer to the readme to find out how to install this "
         "plug-in.";
}

std::string VersionMessage() {
  const std::string site = Build().WebSite.empty() ? "our web site" : Build().WebSite;
  return "This version of Vexmoor PRO only works with Photoshop 8 (CS) and above.  Please check " +
         site + " for a version that works with Photoshop 7.0.1.";
}

void Event_Open() {
  TheApp().ReadPrefs();  // before anything reads a setting
  VXMModule::FixOpacityValues();
  VXMModule::docloc = TheApp().defaultsavedir;

  std::string answer;
  try {
    answer = scriptingchk({});
  } catch (const platform::RuntimeError&) {
    answer = "error";  // an image host that cannot be reached cannot be scripted either
  }
  if (platform::StrEq(answer, "error")) platform::MsgBox(ScriptingPluginMessage());
  if (LeadingVersionNumber(answer) < 8.0) platform::MsgBox(VersionMessage());

  mainwindow().Hide();        // made now, shown by its own timer once the image host is in front
  photovideowindow().Hide();  // made now with the stored settings, shown by the palette
  VXMModule::SetPSFront();
  if (Build().NonReleaseVersion == 0) StartUpdateCheck();
}

void Event_Close() {
  // The palette may have closed already and stored its own position then; asking it through
  // its getter would make a new one while the program quits.
  std::string position;
  if (PalettePosition(position)) TheApp().windowposition = position;
  TheApp().WritePrefs();
}

void Event_Deactivate() {
  if (!TheApp().pkopen) return;
  platform::Beep();
  VXMModule::SetVXMFront();
}

void Event_EnableMenuItems() {
  if (auto* item = appmenu::windowMainWindow()) item->SetEnabled(true);
  if (auto* item = appmenu::aboutmenu()) item->SetEnabled(true);
}

bool _windowMainWindow_Action() {
  mainwindow().Show();
  VXMModule::SetPSFront();
  return false;
}

bool _aboutmenu_Action() {
  aboutwindow().SetVisible(true);
  return false;
}

}  // namespace shell
