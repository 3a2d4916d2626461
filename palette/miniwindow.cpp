/*
 * Builds the mini palette and turns its clicks into the palette's operations. The four button
 * actions run their handlers inside mainwindow().Perform, so a press counts as a palette action
 * until its handler returns or throws, and the handlers then call into the palette. What the
 * fourth button does is decided by the application's minibutton4, read afresh at the click, while
 * its caption is set separately by ShowButton4, so a change of that setting needs a call to
 * ShowButton4 to keep the two in step. The position comes from miniposition when the window opens
 * and goes back there when it closes.
 */
#include "palette/miniwindow.h"

#include "app/app.h"
#include "app/pictures.h"
#include "app/vxm_module.h"
#include "palette/busy_indication.h"
#include "palette/entry_points.h"
#include "palette/mainwindow.h"
#include "palette/placement.h"
#include "platform/keyboard.h"
#include "scripts/bridge.h"

namespace {

// The getter function has the same name as the class and hides it, so the type has to be written
// `class miniwindow` here and in the getters below.
platform::Instance<class miniwindow> gMini;

const platform::Font kFont{"System", 10};

}  // namespace

const char* const kPhotoVideoHelpTag =
    "Shift+Alt+click (or Alt+click): the Photo-Video window, to convert a folder of pictures";

const char* MiniButton4Caption(int32_t minibutton4) {
  switch (minibutton4) {
    case settings::kMiniSave:
      return "Save";
    case settings::kMiniTitle:
      return "Title";
    case settings::kMiniPhoto:
      return "Photo";
    default:
      return nullptr;
  }
}

miniwindow::miniwindow() : platform::Window("miniwindow") {}

void miniwindow::Layout() {
  // Floats like the palette and, like it, belongs to neither process.
  SetFrame(Frame::GlobalFloating);
  SetProcess("");
  SetResizable(false);
  SetWidth(57);
  SetHeight(145);
  SetTitle("");
  SetCloseBox(false);
  // The timer sets the visibility at the very tick that makes it.
  SetVisibleAtCreation(false);
}

void miniwindow::CreateControls() {
  using platform::Rect;
  Canvas1 = &Add<platform::Canvas>("Canvas1", Rect{0, 0, 57, 32});
  Canvas1->SetBackdrop(pictures::miniheader());
  Canvas1->SetAcceptFocus(false);
  Canvas1->MouseExit = [this] { Canvas1_MouseExit(); };
  Canvas1->MouseEnter = [this] { Canvas1_MouseEnter(); };
  Canvas1->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };

  // Left, width and height are shared and just the top varies: a button at 37 ends at 59, four
  // pixels above the next one at 63.
  auto button = [this](const char* name, int top, const char* caption) {
    auto& b = Add<platform::BevelButton>(name, Rect{4, top, 49, 22}, caption);
    b.SetFont(kFont);
    return &b;
  };
  newbutton = button("newbutton", 37, "New");
  alphabutton = button("alphabutton", 63, "Alpha");
  grabbutton = button("grabbutton", 90, "Grab");
  savebutton = button("savebutton", 117, "Save");
  // The operations are the palette's, run as its own entry points.
  newbutton->Action = [this] { mainwindow().Perform([this] { newbutton_Action(); }); };
  alphabutton->Action = [this] { mainwindow().Perform([this] { alphabutton_Action(); }); };
  grabbutton->Action = [this] { mainwindow().Perform([this] { grabbutton_Action(); }); };
  savebutton->Action = [this] { mainwindow().Perform([this] { savebutton_Action(); }); };
}

void miniwindow::Canvas1_MouseExit() {
  Canvas1->SetBackdrop(pictures::miniheader());
}

void miniwindow::Canvas1_MouseEnter() {
  Canvas1->SetBackdrop(pictures::miniheaderover());
}

bool miniwindow::Canvas1_MouseDown(int, int) {
  TheApp().miniview = settings::kFullPalette;  // the full palette comes back at the next tick
  return false;
}

void miniwindow::newbutton_Action() {
  mainwindow().CreateNewFile();
}

void miniwindow::alphabutton_Action() {
  mainwindow().CreateAlphaChannel();
}

void miniwindow::grabbutton_Action() {
  mainwindow().grabvideostillbut();
}

void miniwindow::savebutton_Action() {
  const palette::EntryPoints& entries = palette::Entries();
  switch (TheApp().minibutton4) {
    case settings::kMiniSave:
      // The test runs chkopndoc only once the entry point is set, and an answer of "0" drops the
      // click without saving.
      if (entries.saveProductionFile && chkopndoc({}) != "0") mainwindow().SaveProductionFile();
      break;
    case settings::kMiniTitle:
      if (!entries.plinthwick) break;
      mainwindow().Plinthwick();
      // The flag is raised after the call and only if the window really shows, so a call that
      // opened nothing leaves pkopen as it was.
      if (PlinthwickWindowShows()) TheApp().pkopen = true;
      break;
    case settings::kMiniPhoto:
      // Option is read when the handler runs, not taken from the click itself. Without it the
      // palette's photo-video action runs; with it the window opens, provided its entry point is
      // set, and the mini palette hides.
      if (!platform::Keyboard::AsyncOptionKey()) {
        mainwindow().photovideoaction();
      } else if (entries.showPhotoVideoWindow) {
        entries.showPhotoVideoWindow();
        VXMModule::SetVXMFront();
        Hide();
      }
      break;
    default:
      break;
  }
}

void miniwindow::ShowError(const std::string& message) {
  palette::TellUser(message);
}

void miniwindow::Event_Close() {
  TheApp().miniposition = palette::PositionText(Left(), Top());
}

void miniwindow::Event_Open() {
  // The window's size lets the placement test judge the whole window: 57 wide at a stored left of
  // -60, it ends at -3, off a single screen that starts at 0, and so opens at the default place.
  const palette::Position at = palette::PlaceFromStored(TheApp().miniposition, Width(), Height());
  SetLeft(at.left);
  SetTop(at.top);
  ShowButton4(TheApp().minibutton4);
}

void miniwindow::ShowButton4(int32_t minibutton4) {
  const char* caption = MiniButton4Caption(minibutton4);
  if (!caption) return;
  savebutton->SetCaption(caption);
  // The empty text matters: it clears a Photo-Video tag left from an earlier setting of the
  // button.
  savebutton->SetHelpTag(minibutton4 == settings::kMiniPhoto ? kPhotoVideoHelpTag : "");
}

class miniwindow& miniwindow() {
  return gMini.Get();
}

class miniwindow* ExistingMiniWindow() {
  return gMini.Peek();
}
