/*
 * Builds the About window and composes its notice from the build information. The controls start
 * with fixed texts and pictures, and the open event then writes the running version into its
 * label, so the controls must exist by then. OK hides the window instead of closing it.
 */
#include "shell/about_window.h"

#include "app/build_info.h"
#include "app/menu_bar.h"
#include "app/pictures.h"
#include "app/vxm_module.h"

std::string AboutNotice() {
  std::string text =
      "Vexmoor PRO.  All rights reserved.\rVexmoor PRO, Plinthwick and Zorvane are trademarks "
      "of their maker.";
  // Collected apart from the notice so that the blank line appears only when there is an address.
  // With both set, the text gains "\r", then "\r" and the site, then "\r" and the server; with
  // neither, it ends without a break.
  std::string addresses;
  if (!Build().WebSite.empty()) addresses += "\r" + Build().WebSite;
  if (!Build().UpdateServer.empty()) addresses += "\rhttp://" + Build().UpdateServer + "/";
  if (!addresses.empty()) text += "\r" + addresses;
  return text;
}

aboutwindow::aboutwindow() : platform::Window("aboutwindow") {}

void aboutwindow::Layout() {
  SetMenuBar(&TheMenu());
  SetFrame(Frame::ModalDialog);
  SetPlacement(Placement::MainScreenCentre);
  SetWidth(350);
  SetHeight(331);
  SetMinimumSize(64, 64);
  SetTitle("About");
  SetBackColor({255, 255, 255});
  SetCloseBox(true);
  SetVisibleAtCreation(true);
}

void aboutwindow::CreateControls() {
  Canvas1 = &Add<platform::Canvas>("Canvas1", platform::Rect{0, 0, 350, 100});
  Canvas1->SetBackdrop(pictures::banner());

  StaticText1 =
      &Add<platform::StaticText>("StaticText1", platform::Rect{20, 112, 310, 91}, AboutNotice());
  StaticText1->SetMultiline(true);
  StaticText1->SetTextColor({0, 0, 0});
  StaticText1->SetFont({"System", 10});

  // Lies over the banner's lower left corner, white on the picture.
  version = &Add<platform::StaticText>("version", platform::Rect{6, 82, 177, 20}, "Version");
  version->SetTextColor({255, 255, 255});
  version->SetFont({"System", 10, true});

  PushButton1 = &Add<platform::PushButton>("PushButton1", platform::Rect{261, 297, 69, 20}, "OK");
  PushButton1->SetDefault(true);
  PushButton1->SetCancel(true);  // the only way out: Esc answers it too
  PushButton1->SetFont({"System", 12});
  PushButton1->Action = [this] { PushButton1_Action(); };

  Canvas2 = &Add<platform::Canvas>("Canvas2", platform::Rect{20, 265, 133, 58});
  Canvas2->SetBackdrop(pictures::QDL());

  Separator1 = &Add<platform::Separator>("Separator1", platform::Rect{0, 206, 350, 10});
}

// Replaces the "Version" text that the label was created with.
void aboutwindow::Event_Open() {
  version->SetText("Version: " + Build().LongVersion);
}

// Brings the image host to the front before hiding the window.
void aboutwindow::PushButton1_Action() {
  VXMModule::SetPSFront();
  SetVisible(false);
}

// The word "class" is needed because this function has the same name as the type and hides it.
class aboutwindow& aboutwindow() {
  static platform::Instance<class aboutwindow> instance;
  return instance.Get();
}
