#include "formats/format_actions.h"

#include "app/app.h"
#include "app/video_formats.h"
#include "app/vxm_module.h"
#include "formats/format_choice.h"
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

bool RadioOn(const platform::Window& w, const char* name) {
  const auto* radio = w.Find<platform::RadioButton>(name);
  return radio && radio->Value();
}

SafeGridRadios ReadRadios(const platform::Window& palette) {
  return {RadioOn(palette, "hdsgreg"), RadioOn(palette, "hdsgsd")};
}

// The busy colour shows in the palette's top strip before the host starts working; the rest of
// the palette takes it at its next redraw.
void ShowBusy(platform::Window& palette) {
  palette.SetBackColor(kBusyColour);
  palette.RefreshRect(0, 0, 220, 27, true);
}

void ShowResting(platform::Window& palette) {
  palette.SetBackColor(kRestingColour);
}

// The host is in front while the palette's actions run: the message comes from this program,
// and the host is brought back once it has been read.
void TellUser(const char* text) {
  VXMModule::SetVXMFront();
  platform::MsgBox(text);
  VXMModule::SetPSFront();
}

void RunWithGridSettings(ScriptProc script) {
  if (script) script(GridSettingsList());
}

void PressNewButton(platform::Window& miniPalette, bool pressed) {
  if (auto* button = miniPalette.Find<platform::BevelButton>("newbutton"))
    button->SetValue(pressed);
}

}  // namespace

platform::ScriptParams GridSettingsList() {
  const App& a = TheApp();
  return {a.bugbool, a.bugx, a.bugy,       a.bugw,  a.bugh,  a.bugtype, a.boxr,
          a.boxg,    a.boxb, a.boxopacity, a.gridr, a.gridg, a.gridb,   a.gridopacity};
}

void RecordFormatChoice(platform::PopupMenu& popup, int32_t& code) {
  if (const VideoFormat* f = FindVideoFormat(popup.Text())) code = f->code;
  // Headings, separators and the blank row are no choice: the first format of the block is.
  if (const int32_t row = popup.ListIndex(); row == 0 || row == 1) {
    popup.SetListIndex(kFirstSquareRow);
    code = kFirstSquareRow;
  }
  if (const int32_t row = popup.ListIndex(); row >= 9 && row <= 11) {
    popup.SetListIndex(kFirstNonSquareRow);
    code = kFirstNonSquareRow;
  }
}

void CreateNewFile(platform::Window& palette, platform::Window& miniPalette) {
  ShowBusy(palette);
  PressNewButton(miniPalette, true);
  miniPalette.Refresh(true);

  const std::string format = PopupText(palette, "newimagepop");
  if (!VXMModule::BugGridInBounds(format)) {
    TellUser(kBugGridMessage);
  } else {
    RunWithGridSettings(NewDocumentScript(format, ReadRadios(palette)));
  }
  PressNewButton(miniPalette, false);
  ShowResting(palette);
}

void PrepGraphic(platform::Window& palette) {
  const std::string format = PopupText(palette, "vidstillformat");
  // Refused before any colour change; the grey is set all the same, for the R shortcut has
  // turned the palette red already.
  if (!VXMModule::BugGridInBounds(format)) {
    TellUser(kBugGridMessage);
    ShowResting(palette);
    return;
  }
  ShowBusy(palette);
  const Layers layers = ReadLayerCount(cntlyrs({}));
  const Choice choice = GraphicChoice(format, layers, ReadRadios(palette));
  if (choice.message) TellUser(choice.message);
  RunWithGridSettings(choice.script);
  ShowResting(palette);
}

void PrepVideoStill(platform::Window& palette) {
  const std::string format = PopupText(palette, "vidstillformat");
  if (!VXMModule::BugGridInBounds(format)) {
    TellUser(kBugGridMessage);
    ShowResting(palette);
    return;
  }
  ShowBusy(palette);
  switch (ReadLayerCount(cntlyrs({}))) {
    case Layers::NoDocument:  // nothing to prepare, and nothing to tell
      ShowResting(palette);
      return;
    case Layers::Several:
      TellUser(kNotAFrameMessage);
      ShowResting(palette);
      return;
    case Layers::One:
      break;
  }
  const DocumentDescription doc = ParseDocumentDescription(getdocinfo({}));
  VXMModule::docwidth = doc.width;
  VXMModule::docheight = doc.height;
  VXMModule::docres = doc.resolution;

  const Choice choice =
      StillChoice(format, VXMModule::docwidth, VXMModule::docheight, ReadRadios(palette));
  if (choice.message) TellUser(choice.message);
  RunWithGridSettings(choice.script);
  ShowResting(palette);
}

void PrepCapturedStill(const std::string& format, const std::optional<SourceSize>& source,
                       platform::Window& palette) {
  // This program's own window is in front: the message needs no front switch, and the
  // palette, hidden meanwhile, never changes colour.
  if (!VXMModule::BugGridInBounds(format)) {
    platform::MsgBox(kBugGridMessage);
    return;
  }
  ShowBusy(palette);
  if (source) {
    const CapturedStillPlan plan =
        PlanCapturedStill(format, source->width, source->height, TheApp().hdsgpref);
    if (plan.deinterlace) deinterlaceeven({});
    RunWithGridSettings(plan.script);
  }
  ShowResting(palette);
}

}  // namespace formats
