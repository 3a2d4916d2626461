/*
 * Builds the prompt for replacing an existing file and turns its two buttons into App.replacefile.
 * Each button sets the flag and hides the window, which stays alive for the next prompt.
 */
#include "save/replace_file_window.h"

#include "app/app.h"
#include "app/menu_bar.h"
#include "platform/picture.h"

namespace {
const platform::Font kFont{"System", 12};
}

ReplaceFileWindow::ReplaceFileWindow() : platform::Window("ReplaceFileWindow") {}

void ReplaceFileWindow::Layout() {
  SetMenuBar(&TheMenu());
  SetFrame(Frame::Sheet);
  SetPlacement(Placement::MainScreenCentre);
  SetResizable(false);
  SetWidth(331);
  SetHeight(109);
  SetTitle("");
  SetCloseBox(false);
}

// The member pointers are null until this has run; the class keeps them as plain pointers and
// never deletes them.
void ReplaceFileWindow::CreateControls() {
  // The stop alert icon, drawn at the canvas's top left corner.
  StopIcon = &Add<platform::Canvas>("StopIcon", platform::Rect{20, 14, 46, 46});
  StopIcon->SetBackdrop(platform::StopAlertIcon());
  StopIcon->SetAcceptFocus(false);

  StaticText1 = &Add<platform::StaticText>("StaticText1", platform::Rect{80, 14, 226, 46},
                                           "Do you want to replace the existing file?");
  StaticText1->SetFont(kFont);
  StaticText1->SetMultiline(true);

  // Esc answers Cancel, the answer that writes nothing.
  cancel = &Add<platform::PushButton>("cancel", platform::Rect{162, 76, 69, 20}, "Cancel");
  cancel->SetFont(kFont);
  cancel->SetCancel(true);
  cancel->Action = [this] { cancel_Action(); };

  ReplaceProdFile =
      &Add<platform::PushButton>("ReplaceProdFile", platform::Rect{243, 76, 69, 20}, "Replace");
  ReplaceProdFile->SetFont(kFont);
  ReplaceProdFile->SetDefault(true);
  ReplaceProdFile->Action = [this] { ReplaceProdFile_Action(); };
}

void ReplaceFileWindow::cancel_Action() {
  // Written on Cancel too, since the flag outlives the prompt and would otherwise still hold an
  // earlier Replace.
  TheApp().replacefile = false;
  Hide();
}

void ReplaceFileWindow::ReplaceProdFile_Action() {
  Hide();
  TheApp().replacefile = true;
}

// The getter hides the class of the same name, so the type needs the word "class" in front. The
// static is built at the first call and shared by later ones.
class ReplaceFileWindow& ReplaceFileWindow() {
  static platform::Instance<class ReplaceFileWindow> instance;
  return instance.Get();
}
