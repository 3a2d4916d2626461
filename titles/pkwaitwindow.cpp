/*
 * Makes the one fixed-size progress sheet on first use. The title list window shows it when a
 * build is asked for, moves ProgressBar1 from the build's progress callback and hides it when the
 * build returns.
 */
#include "titles/pkwaitwindow.h"

using platform::Rect;

namespace {
platform::Instance<class pkwaitwindow> gWait;
}

pkwaitwindow::pkwaitwindow() : platform::Window("pkwaitwindow") {}

void pkwaitwindow::Layout() {
  // A sheet: no title bar, so its title "Untitled" is never seen.
  SetFrame(Frame::Sheet);
  SetTitle("Untitled");
  SetWidth(383);
  SetHeight(124);
  SetResizable(false);
  SetCloseBox(false);
  SetPlacement(Placement::MainScreenCentre);
}

void pkwaitwindow::CreateControls() {
  StaticText1 = &Add<platform::StaticText>("StaticText1", Rect{20, 16, 343, 40},
                                           "Please wait while your graphics are being built.");
  StaticText1->SetMultiline(true);
  StaticText1->SetAlignment(platform::StaticText::Align::Centre);
  StaticText1->SetFont({"System", 14});
  StaticText2 = &Add<platform::StaticText>("StaticText2", Rect{20, 58, 343, 16},
                                           "(Hold down the ESC key to cancel)");
  StaticText2->SetAlignment(platform::StaticText::Align::Centre);
  StaticText2->SetFont({"System", 10});
  // The bar ends at 86 + 16 = 102, which leaves 22 below it in the height of 124.
  ProgressBar1 = &Add<platform::ProgressBar>("ProgressBar1", Rect{20, 86, 343, 16});
}

// The function has the name of the class and hides it, so the type needs the word "class" here.
class pkwaitwindow& pkwaitwindow() {
  return gWait.Get();
}
