/*
 * Shows the notice that a different version is available and lets the user download it or put it
 * off. The update check stores the received version text in the application object and then makes
 * this window visible; the open event and the Download button both read it from there. Either
 * button only hides the window.
 */
#include "shell/webmessage_window.h"

#include "app/app.h"
#include "app/build_info.h"
#include "app/menu_bar.h"
#include "app/pictures.h"
#include "palette/mainwindow.h"
#include "platform/runtime.h"
#include "shell/update_check.h"

namespace {
const platform::Font kFont{"System", 12};
}

webmessagewindow::webmessagewindow() : platform::Window("webmessagewindow") {}

void webmessagewindow::Layout() {
  SetMenuBar(&TheMenu(), true);
  SetFrame(Frame::GlobalFloating);
  SetPlacement(Placement::MainScreenCentre);
  SetResizable(false);
  SetWidth(350);
  SetHeight(378);
  SetTitle("Message");
  SetCloseBox(true);
  SetVisibleAtCreation(true);
}

void webmessagewindow::CreateControls() {
  Canvas1 = &Add<platform::Canvas>("Canvas1", platform::Rect{0, 0, 353, 103});
  Canvas1->SetBackdrop(pictures::banner());
  Canvas1->SetAcceptFocus(false);

  webmessagetext = &Add<platform::StaticText>("webmessagetext", platform::Rect{5, 110, 229, 17},
                                              "SOFTWARE UPDATE NOTIFICATION:");
  // A copy, so that the heading turns bold while the shared font stays plain for the other
  // controls.
  platform::Font bold = kFont;
  bold.bold = true;
  webmessagetext->SetFont(bold);
  webmessagetext->SetMultiline(true);

  PushButton1 =
      &Add<platform::PushButton>("PushButton1", platform::Rect{246, 338, 92, 20}, "Download");
  PushButton1->SetDefault(true);
  PushButton1->SetFont(kFont);
  PushButton1->Action = [this] { PushButton1_Action(); };

  PushButton2 =
      &Add<platform::PushButton>("PushButton2", platform::Rect{165, 338, 69, 20}, "Later");
  PushButton2->SetFont(kFont);
  PushButton2->Action = [this] { PushButton2_Action(); };

  StaticText1 = &Add<platform::StaticText>(
      "StaticText1", platform::Rect{13, 134, 325, 128},
      "There is a newer version of this software available from our web site.  Click download "
      "to automatically start the download. \r\rWe highly recommend that you run the latest "
      "version of our software, therefore this reminder will pop up each time your run the "
      "application until you update to the latest version.");
  StaticText1->SetFont(kFont);
  StaticText1->SetMultiline(true);

  // The text given here is a filler that the open event replaces; the height leaves room for two
  // lines.
  webversiontext =
      &Add<platform::StaticText>("webversiontext", platform::Rect{13, 274, 325, 52}, "Label:");
  webversiontext->SetFont(kFont);
  webversiontext->SetMultiline(true);
}

// Relies on webversion being set before the window opens, which UpdatePageReceived does. The "\r"
// puts the two versions on separate lines.
void webmessagewindow::Event_Open() {
  webversiontext->SetText("Version you are running:  " + Build().ShortVersion + "\r" +
                          "Updated Version:  " + TheApp().webversion);
}

// Shows the palette and hides the notice whether or not a download follows. The address is built
// from the stored version: "4.2" gives one ending in "/download/VXMPro4.2.dmg". It is empty when
// no update server is set or the text is not a plain version, and then nothing is opened.
void webmessagewindow::PushButton1_Action() {
  mainwindow().Show();
  SetVisible(false);
  const std::string address = DownloadAddress(TheApp().webversion);
  if (!address.empty()) platform::ShowURL(address);
}

// Records no choice, so a later launch that finds a differing version can show the notice again.
void webmessagewindow::PushButton2_Action() {
  SetVisible(false);
}

// "class" picks the type here, as the function's own name would otherwise hide it.
class webmessagewindow& webmessagewindow() {
  static platform::Instance<class webmessagewindow> instance;
  return instance.Get();
}
