/*
 * Each action takes a format text, checks the bug grid before it queries the document or runs a
 * script, and lets the functions of format_choice pick the script. It then shows the message, if
 * the choice has one, and runs the script with the current grid settings. A null script is an
 * ordinary result and ends an action quietly. Video Still also leaves the document's size and
 * resolution in the program's globals.
 */
#include "formats/format_actions.h"

#include "app/app.h"
#include "app/video_formats.h"
#include "app/vxm_module.h"
#include "formats/format_choice.h"
#include "palette/busy_indication.h"
#include "palette/mainwindow.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scripts/bridge.h"

namespace formats {

namespace {

std::string PopupText(const platform::Window& w, const char* name) {
  const auto* popup = w.Find<platform::PopupMenu>(name);
  return popup ? popup->Text() : std::string();
}

// A missing button counts as off. With both off, a format that needs the safe-grid choice gets no
// script.
bool RadioOn(const platform::Window& w, const char* name) {
  const auto* radio = w.Find<platform::RadioButton>(name);
  return radio && radio->Value();
}

SafeGridRadios ReadRadios(const platform::Window& palette) {
  return {RadioOn(palette, "hdsgreg"), RadioOn(palette, "hdsgsd")};
}

void ShowResting(platform::Window& palette) {
  palette.SetBackColor(palette::kRestingColour);
}

// Null is accepted, so callers pass a choice on untested; the grid settings are read only when
// there is a script to run.
void RunWithGridSettings(ScriptProc script) {
  if (script) script(GridScriptParams(VXMModule::CurrentGridSettings()));
}

// The bug-grid refusal of Graphic and Video Still: before any colour change, yet ending grey,
// for their shortcuts have turned the palette red already.
bool RefusedForBugGrid(platform::Window& palette, const std::string& format) {
  if (VXMModule::BugGridInBounds(format)) return false;
  palette::TellUser(kBugGridMessage);
  ShowResting(palette);
  return true;
}

}  // namespace

void CreateNewFile(platform::Window& palette, platform::Window& miniPalette) {
  // Declared before the check, so its destructor also runs on the refusal's early return.
  const palette::BusyIndication busy(palette, miniPalette.Find<platform::BevelButton>("newbutton"));

  const std::string format = PopupText(palette, "newimagepop");
  if (!VXMModule::BugGridInBounds(format)) {
    palette::TellUser(kBugGridMessage);
    return;
  }
  RunWithGridSettings(NewDocumentScript(format, ReadRadios(palette)));
}

void PrepGraphic(platform::Window& palette) {
  const std::string format = PopupText(palette, "vidstillformat");
  if (RefusedForBugGrid(palette, format)) return;
  const palette::BusyIndication busy(palette);
  const Layers layers = ReadLayerCount(cntlyrs({}));
  const Choice choice = GraphicChoice(format, layers, ReadRadios(palette));
  // GraphicChoice sets a message only beside a null script, so after a refusal the next call does
  // nothing.
  if (choice.message) palette::TellUser(choice.message);
  RunWithGridSettings(choice.script);
}

void PrepVideoStill(platform::Window& palette) {
  const std::string format = PopupText(palette, "vidstillformat");
  if (RefusedForBugGrid(palette, format)) return;
  const palette::BusyIndication busy(palette);
  switch (ReadLayerCount(cntlyrs({}))) {
    case Layers::NoDocument:  // nothing to prepare, and nothing to tell
      return;
    case Layers::Several:
      palette::TellUser(kNotAFrameMessage);
      return;
    case Layers::One:
      break;
  }
  const DocumentDescription doc = ParseDocumentDescription(getdocinfo({}));
  // These must be set before StillChoice, which reads two of them. They keep the new values even
  // when the size is then refused, while the early returns above leave them untouched.
  VXMModule::docwidth = doc.width;
  VXMModule::docheight = doc.height;
  VXMModule::docres = doc.resolution;

  const Choice choice =
      StillChoice(format, VXMModule::docwidth, VXMModule::docheight, ReadRadios(palette));
  if (choice.message) palette::TellUser(choice.message);
  RunWithGridSettings(choice.script);
}

void PrepCapturedStill(const std::string& format,
                       const std::function<std::optional<SourceSize>()>& source) {
  // This program's own window is in front: the message needs no front switch, and the
  // palette's colour is left as it is.
  if (!VXMModule::BugGridInBounds(format)) {
    platform::MsgBox(kBugGridMessage);
    return;
  }
  const palette::BusyIndication busy(mainwindow());
  // An empty function is treated like a source without a frame; calling it would throw.
  const std::optional<SourceSize> size = source ? source() : std::nullopt;
  if (!size) return;
  const CapturedStillPlan plan =
      PlanCapturedStill(format, size->width, size->height, TheApp().hdsgpref);
  // Comes first so that the script works on the de-interlaced picture. It does not depend on a
  // size match: a source size the format does not list can still be de-interlaced and then get no
  // script.
  if (plan.deinterlace) deinterlaceeven({});
  RunWithGridSettings(plan.script);
}

}  // namespace formats
