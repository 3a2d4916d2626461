/*
 * Drives the small palette through the fixture's fake runtime and checks its placement, the
 * operation its fourth button starts, how long buttons stay pressed and how its header pictures
 * are loaded. Each test gets the window from Mini(), which opens it through a timer tick as the
 * running program does. Settings therefore go into TheApp() before that call. Outcomes are read
 * back from the recorder's log, the handlers put into palette::Entries() and the fake front
 * process.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/pictures.h"
#include "palette_fixture.h"
#include "platform/picture.h"
#include "platform/qt_access.h"

namespace {

using testing_palette::Log;
using testing_palette::PaletteTest;
using testing_palette::TitleWindow;

class MiniPaletteTest : public PaletteTest {
 protected:
  // The mini palette as the first tick makes it, after the settings of the case.
  class miniwindow& Mini() {
    Palette();
    // With "8BIM" in front, miniview 1 makes the tick show this palette and hide the full one;
    // with another process in front neither would show.
    TheApp().miniview = 1;
    Tick();
    return miniwindow();
  }
};

TEST_F(MiniPaletteTest, OpensAtItsPlaceWithButtonFourNamedByItsSetting) {
  struct Case {
    int32_t minibutton4;
    const char* caption;
  };
  // 7 stands for a setting without a caption: MiniButton4Caption gives null and the button still
  // reads "Save".
  for (const Case& c : std::vector<Case>{{0, "Save"}, {1, "Title"}, {2, "Photo"}, {7, "Save"}}) {
    TheApp().minibutton4 = c.minibutton4;
    // Only the first case has no stored position and opens at 200,200. For the others 1500 lies
    // beyond the 1024-wide screen, so the left edge is pulled back by the window's width while the
    // top stays 40.
    TheApp().miniposition = c.minibutton4 == 0 ? "" : "1500,40";
    class miniwindow& mini = Mini();
    EXPECT_EQ(mini.savebutton->Caption(), c.caption) << c.minibutton4;
    EXPECT_EQ(MiniButton4Caption(c.minibutton4) == nullptr, c.minibutton4 == 7);
    EXPECT_EQ(mini.Left(), c.minibutton4 == 0 ? 200 : 967) << c.minibutton4;  // 1024 - 57
    EXPECT_EQ(mini.Top(), c.minibutton4 == 0 ? 200 : 40) << c.minibutton4;
    EXPECT_TRUE(mini.Visible());
    EXPECT_EQ(mini.Process(), "");
    mini.SetLeft(412);
    mini.SetTop(96);
    // Closing is what writes the position back, so the moved window must be closed before
    // miniposition is read.
    mini.Close();
    EXPECT_EQ(TheApp().miniposition, "412,96");
    platform::DestroyClosedWindows();
  }
}

TEST_F(MiniPaletteTest, ButtonFourRunsTheOperationItsSettingNames) {
  Log calls;
  auto& e = palette::Entries();
  e.saveProductionFile = [&](class mainwindow&) { calls.push_back("save"); };
  e.plinthwick = [&](class mainwindow&) {
    calls.push_back("titles");
    // bugx serves here as a flag from the case table, read when the button is pushed. pkopen is
    // expected to turn true only if a title window really shows, so a refusal leaves it false.
    if (TheApp().bugx == 1) {  // this case's title list opens
      auto* w = &platform::MakeWindow<TitleWindow>();
      w->Show();
    }
  };
  e.showPhotoVideoWindow = [&] { calls.push_back("photo-video window"); };
  e.photoVideoQuickRun = [&] { calls.push_back("quick run"); };
  struct Case {
    const char* what;
    int32_t minibutton4;
    const char* document;  // chkopndoc's answer
    std::set<int> keys;    // held during the click
    bool titlesOpen;
    Log calls;
    bool pkopen, miniShows;
    std::string front;
  };
  const int opt = platform::key::kOption, shift = platform::key::kShift;
  const std::vector<Case> cases = {
      {"save", 0, "1", {}, false, {"save"}, false, true, "8BIM"},
      {"save, no document", 0, "0", {}, false, {}, false, true, "8BIM"},
      {"titles refused", 1, "1", {}, false, {"titles"}, false, true, "8BIM"},
      {"titles", 1, "1", {}, true, {"titles"}, true, true, "8BIM"},
      {"photo-video", 2, "1", {}, false, {"quick run"}, false, true, "8BIM"},
      {"photo-video, shift", 2, "1", {shift}, false, {"quick run"}, false, true, "8BIM"},
      {"photo-video folder", 2, "1", {opt}, false, {"photo-video window"}, false, false, "vxmp"},
      // The click that window managers leave alone.
      {"folder, shift+alt",
       2,
       "1",
       {shift, opt},
       false,
       {"photo-video window"},
       false,
       false,
       "vxmp"},
      {"nothing", 7, "1", {}, false, {}, false, true, "8BIM"},
  };
  for (const Case& c : cases) {
    ResetApp();
    TheApp().minibutton4 = c.minibutton4;
    TheApp().bugx = c.titlesOpen ? 1 : 0;
    recorder_.answers["chkopndoc"] = c.document;
    // The folder cases leave "vxmp" in front. Without switching back, the tick inside Mini() would
    // not show the palette for the next case.
    rt_.processes.SwitchTo("8BIM");
    class miniwindow& mini = Mini();
    calls.clear();
    // Keys go down after the tick in Mini() and are held only for the push.
    rt_.keyboard.down = c.keys;
    mini.savebutton->Push();
    rt_.keyboard.ReleaseAll();
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(TheApp().pkopen, c.pkopen) << c.what;
    EXPECT_EQ(mini.Visible(), c.miniShows) << c.what;
    EXPECT_EQ(rt_.processes.Front(), c.front) << c.what;
    // Gives the next case a newly opened palette and removes the title window that the "titles"
    // case made.
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
  }
}

TEST_F(MiniPaletteTest, ButtonsHoldTheirPressWhileTheOperationRunsAndReleaseOnEveryWayOut) {
  class miniwindow& mini = Mini();
  TakeLog();
  mini.alphabutton->Push();
  mini.newbutton->Push();
  // The button names are logged while each script runs. Only <newbutton> in the second entry shows
  // that the alpha button was already released.
  EXPECT_EQ(TakeLog(), (Log{"mkalpha [busy] <alphabutton>",
                            "d1spsg [busy] 0,0,0,0,0,0,0,0,0,0,0,0,0,0 <newbutton>"}));
  // A refusal with a message: pressed while it shows, released after.
  TheApp().bugbool = 1;
  TheApp().bugx = 700;
  TheApp().bugw = 100;
  // Stays false if no message appears, so the check below also proves that the refusal was told.
  bool pressedAtMessage = false;
  // Runs inside Push(), the one moment at which the held state can be seen.
  rt_.messages.onShow = [&](const platform::MessageBoxRequest&) {
    pressedAtMessage = mini.newbutton->Value();
  };
  mini.newbutton->Push();
  EXPECT_TRUE(pressedAtMessage);
  EXPECT_FALSE(mini.newbutton->Value());
  EXPECT_EQ(recorder_.Colour(), " [grey]");
  // Grab opens the capture window once it is wired, and holds no button.
  int captures = 0;
  palette::Entries().showCaptureWindow = [&] { ++captures; };
  mini.grabbutton->Push();
  EXPECT_EQ(captures, 1);
  EXPECT_TRUE(TheApp().pkopen);
}

TEST_F(MiniPaletteTest, HeaderPicturesFollowThePointerAndAreReadOnce) {
  pictures::ReleaseAll();
  // Counts are taken as a baseline before the window opens, because opening already reads the
  // header picture and earlier tests may have read both.
  const int header = platform::PictureReads(174), over = platform::PictureReads(173);
  class miniwindow& mini = Mini();
  EXPECT_EQ(mini.Canvas1->Backdrop(), pictures::miniheader());
  // Five rounds of entering and leaving would give five reads of the hover picture if it were
  // loaded on each change instead of kept.
  for (int i = 0; i < 5; ++i) {
    mini.Canvas1->Event_MouseEnter();
    EXPECT_EQ(mini.Canvas1->Backdrop(), pictures::miniheaderover());
    mini.Canvas1->Event_MouseDown(10, 10);  // a click leaves the picture as it is
    EXPECT_EQ(mini.Canvas1->Backdrop(), pictures::miniheaderover());
    mini.Canvas1->Event_MouseExit();
    EXPECT_EQ(mini.Canvas1->Backdrop(), pictures::miniheader());
  }
  // Two null pictures would compare equal above, so this rules out a pass with nothing loaded.
  ASSERT_NE(mini.Canvas1->Backdrop(), nullptr);
  EXPECT_EQ(platform::PictureReads(174) - header, 1);
  EXPECT_EQ(platform::PictureReads(173) - over, 1);
}

}  // namespace
