// The capture window: opening on a source, the format list, the grab, the settings file, the
// refresh after new settings, and its menu entries.
#include <QFontMetrics>
#include <filesystem>

#include "capture/capture_refresh.h"
#include "capture/source_rules.h"
#include "platform/clipboard.h"
#include "platform/menus.h"
#include "platform/test_pattern.h"
#include "tests/capture/capture_fixture.h"

namespace {

using testing_capture::CaptureTest;
using Log = std::vector<std::string>;

std::vector<std::string> Rows(const platform::PopupMenu& p) {
  std::vector<std::string> rows;
  for (int i = 0; i < p.ListCount(); ++i) rows.push_back(p.List(i));
  return rows;
}

// The standard of the test pattern with this frame size.
platform::VideoInputChoice Pattern(int width, int height, bool signal = true) {
  const auto& all = platform::VideoStandards();
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (all[i].width == width && all[i].height == height) return {"", i, signal};
  ADD_FAILURE() << "no standard of " << width << " x " << height;
  return {};
}

TEST_F(CaptureTest, OpensSizedToItsSourceWithItsFormats) {
  struct Case {
    int width, height;
    platform::ScreenInfo screen;
    int windowWidth, windowHeight;
    std::vector<std::string> rows;
  } cases[] = {
      {720,
       486,
       {0, 0, 1024, 768},
       360,
       338,
       {"720 x 540 NTSC D1/DV", "648 x 486 NTSC D1", "720 x 486 NTSC D1"}},
      {1920, 1080, {0, 0, 1920, 1200}, 960, 635, {"1920 x 1080 HDTV 1080i"}},
      {960,
       720,
       {0, 0, 1920, 1200},
       960,
       815,
       {"1280 x 720 HDTV 720P", "960 x 720 DVCPRO HD 720p"}},
  };
  for (const Case& c : cases) {
    rt_.screens.screens = {c.screen};
    platform::SelectVideoInput(Pattern(c.width, c.height));
    TheApp().pkopen = true;
    class CaptureWindow& w = Open();
    EXPECT_EQ(w.Width(), c.windowWidth);
    EXPECT_EQ(w.Height(), c.windowHeight);
    EXPECT_EQ(Rows(*w.grabprep), c.rows);
    EXPECT_EQ(w.grabprep->ListIndex(), 0);
    EXPECT_FALSE(w.checkvideobutton->Enabled());
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(TheApp().devicepresent);
    EXPECT_FALSE(TheApp().pkopen);
    EXPECT_EQ(w.playstatus, 86);
    EXPECT_FALSE(w.tcdisplay->Visible());  // no FireWire chosen
    w.Close();
    platform::DestroyClosedWindows();
    EXPECT_FALSE(TheApp().devicepresent);
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

TEST_F(CaptureTest, WithoutASignalItSaysSoAndEnableVideoTriesAgain) {
  // The test pattern with its cable pulled out, and a capture device that is not there: no
  // source at all.
  const platform::VideoInputChoice sources[] = {Pattern(720, 486, false), {"/dev/video63"}};
  const std::string grabError =
      "Error.  Please contact the developer at our web site if you continue to have problems.";
  TheApp().grabpref = 1;
  class CaptureWindow* w = nullptr;
  for (const platform::VideoInputChoice& source : sources) {
    SCOPED_TRACE(source.device.empty() ? "test pattern" : source.device);
    if (w) {
      w->Close();
      platform::DestroyClosedWindows();
    }
    rt_.messages.shown.clear();
    scripts_.log.clear();
    platform::SelectVideoInput(source);
    w = &Open();
    ASSERT_EQ(rt_.messages.Texts().size(), 1u);
    EXPECT_EQ(rt_.messages.Texts()[0].substr(0, 30), "No video signal was detected. ");
    EXPECT_EQ(w->Width(), 500);
    EXPECT_EQ(w->Height(), 460);
    EXPECT_TRUE(w->checkvideobutton->Enabled());
    EXPECT_FALSE(TheApp().devicepresent);
    EXPECT_EQ(w->grabprep->ListCount(), 0);

    // A grab without a picture says so and leaves the clipboard and the host alone.
    platform::SetClipboardPicture({2, 1, std::vector<uint8_t>(8, 9)});
    w->GrabStill();
    EXPECT_EQ(rt_.messages.Texts().back(), grabError);
    EXPECT_EQ(platform::ClipboardPicture().width, 2);
    EXPECT_TRUE(scripts_.log.empty());
  }
  // Nor is anything grabbed while the window holds no grabber.
  w->qGrab.reset();
  w->GrabStill();
  EXPECT_EQ(rt_.messages.Texts(), (Log{rt_.messages.Texts()[0], grabError, grabError}));
  EXPECT_EQ(platform::ClipboardPicture().width, 2);
  EXPECT_TRUE(scripts_.log.empty());

  platform::SelectVideoInput(Pattern(720, 480));  // the cable plugged in
  w->checkvideobutton->Push();
  EXPECT_EQ(rt_.messages.shown.size(), 3u);
  EXPECT_EQ(w->Height(), 240 + 95);
  EXPECT_EQ(w->grabprep->ListCount(), 4);
  EXPECT_FALSE(w->checkvideobutton->Enabled());
}

TEST_F(CaptureTest, LiesWhollyOnTheScreenAsItOpensAndAsItGrows) {
  auto whole = [](platform::Window& w) {
    QCoreApplication::processEvents();  // framed
    QCoreApplication::processEvents();
    return platform::qt::WidgetOf(w)->frameGeometry();
  };
  for (const QRect screen : {QRect(0, 0, 1920, 1080), QRect(0, 0, 1024, 768)}) {
    rt_.screens.screens = {{0, 0, screen.width(), screen.height()}};
    platform::SelectVideoInput(Pattern(720, 486));
    class CaptureWindow& w = Open();
    EXPECT_TRUE(screen.contains(whole(w))) << screen.width();
    w.Close();
    platform::DestroyClosedWindows();
  }

  // Opened without a signal and moved low on the screen, it grows when the cable comes.
  rt_.screens.screens = {{0, 0, 1920, 1080}};
  platform::SelectVideoInput(Pattern(720, 486, false));
  class CaptureWindow& w = Open();
  whole(w);
  w.SetLeft(1400);
  w.SetTop(580);
  ASSERT_EQ(w.Width(), 500);
  platform::SelectVideoInput(Pattern(720, 486));
  w.checkvideobutton->Push();
  EXPECT_EQ(w.Height(), 486 + 95);
  const QRect now = whole(w);
  EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(now)) << now.x() << "," << now.y();
}

// What of the strip's controls lies outside the window or the strip, overlaps another, or
// cannot show its text whole (the popup's longest row with its arrow, the time code); empty
// when everything shows.
std::vector<std::string> StripFaults(class CaptureWindow& w) {
  std::vector<std::string> faults;
  const std::vector<platform::Control*> strip = {
      w.checkvideobutton, w.StaticText1, w.grabprep,      w.Separator1,  w.rewindbutton,
      w.playbutton,       w.stopbutton,  w.shuttleslider, w.StaticText2, w.fastforwardbutton,
      w.Placard1,         w.tcdisplay,   w.TheSeparator};
  const QRect window(0, 0, w.Width(), capture::kStripHeight);
  const auto bounds = [](const platform::Control* c) {
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
  };
  for (const platform::Control* c : strip) {
    if (!window.contains(bounds(c))) faults.push_back(c->Name() + " outside");
    for (const platform::Control* other : strip)
      if (c < other && bounds(c).intersects(bounds(other)) &&
          !(c == w.tcdisplay || other == w.tcdisplay))
        faults.push_back(c->Name() + " over " + other->Name());
  }
  if (!bounds(w.Placard1).contains(bounds(w.tcdisplay)))
    faults.push_back("tcdisplay off its placard");
  const QWidget* popup = platform::qt::WidgetOf(*w.grabprep);
  if (w.grabprep->Width() < popup->sizeHint().width()) faults.push_back("grabprep cut");
  const QWidget* timeCode = platform::qt::WidgetOf(*w.tcdisplay);
  if (QFontMetrics(timeCode->font()).horizontalAdvance("00:00:00:00") > w.tcdisplay->Width())
    faults.push_back("tcdisplay cut");
  return faults;
}

// At every size the window takes, on a small screen and a large one, and while it is resized,
// each control of the strip shows whole.
TEST_F(CaptureTest, TheStripsControlsShowWholeAtEverySize) {
  for (const platform::ScreenInfo screen :
       {platform::ScreenInfo{0, 0, 1024, 768}, platform::ScreenInfo{0, 0, 1920, 1080}}) {
    for (const capture::FrameSize source : capture::PrepFrameSizes()) {
      SCOPED_TRACE(std::to_string(source.width) + " x " + std::to_string(source.height) + " on " +
                   std::to_string(screen.width));
      rt_.screens.screens = {screen};
      platform::SelectVideoInput(Pattern(source.width, source.height));
      class CaptureWindow& w = Open();
      EXPECT_EQ(StripFaults(w), Log{}) << w.Width();
      w.Close();
      platform::DestroyClosedWindows();
    }
  }
  // The longest rows a half-size window offers, at the widths between the narrowest and the
  // roomy layout.
  rt_.screens.screens = {{0, 0, 1024, 768}};
  platform::SelectVideoInput(Pattern(720, 576));
  class CaptureWindow& w = Open();
  ASSERT_EQ(w.Width(), capture::kStripMinWidth);
  for (int width = capture::kStripMinWidth; width <= capture::kRoomyStripWidth + 10; width += 5) {
    w.SetWidth(width);
    EXPECT_EQ(StripFaults(w), Log{}) << width;
  }
}

TEST_F(CaptureTest, GrabPlacesTheFrameAtTheSourceSizeAndPreparesItWhenAsked) {
  platform::SelectVideoInput(Pattern(720, 486));
  TheApp().grabpref = 1;
  TheApp().gridopacity = TheApp().boxopacity = 100;
  class CaptureWindow& w = Open();  // shown at half size: 360 x 338
  w.grabprep->SetListIndex(1);      // "648 x 486 NTSC D1"
  w.GrabStill();
  const platform::ClipboardImage picture = platform::ClipboardPicture();
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 486);
  ASSERT_EQ(scripts_.log.size(), 3u);
  EXPECT_EQ(scripts_.log[0], "placestilinps 720,486");
  EXPECT_EQ(scripts_.log[1], "deinterlaceeven");
  EXPECT_EQ(scripts_.log[2].substr(0, 12), "d1smvidstill");

  TheApp().grabpref = 2;
  scripts_.log.clear();
  w.GrabStill();
  EXPECT_EQ(scripts_.log, Log{"placestilinps 720,486"});
}

TEST_F(CaptureTest, VideoSettingsAreStoredAndAppliedAtTheNextOpening) {
  rt_.screens.screens = {{0, 0, 1920, 1200}};
  class CaptureWindow& w = Open();
  rt_.videoSettings.answers = {Pattern(1440, 1080)};
  w.VideoSettings();
  const std::string path = CaptureSettingsPath();
  const std::string stored = ReadAll(path);
  EXPECT_FALSE(stored.empty());
  // New settings do not refill the list, and the window only widens by one pixel.
  EXPECT_EQ(w.grabprep->List(0), "720 x 540 NTSC D1/DV");
  EXPECT_EQ(w.Width(), 721);
  w.Close();
  platform::DestroyClosedWindows();

  platform::ResetVideoInput();  // as in a new run: the stored file alone chooses
  platform::SelectVideoInput({});
  class CaptureWindow& again = Open();
  EXPECT_EQ(again.Width(), 720);  // 1440 x 1080 on a 1920 x 1200 screen: half size
  EXPECT_EQ(again.Height(), 540 + 95);
  EXPECT_EQ(Rows(*again.grabprep),
            (std::vector<std::string>{"1920 x 1080 HDTV 1080i", "1440 x 1080 DVCPRO HD 1080i"}));

  // Cancel writes the settings as they are.
  rt_.videoSettings.answers = {std::nullopt};
  std::filesystem::remove(path);
  again.VideoSettings();
  EXPECT_EQ(ReadAll(path), stored);
}

TEST_F(CaptureTest, DamagedOrEmptySettingsFilesAreLeftAside) {
  for (const std::string& bytes :
       {std::string(), std::string("VXMG\x01\x09\x00", 7), std::string(5000, 'x')}) {
    WriteAll(CaptureSettingsPath(), bytes);
    class CaptureWindow& w = Open();
    EXPECT_EQ(w.qGrab->SourceVideoRect()->Width, 720);
    w.Close();
    platform::DestroyClosedWindows();
  }
}

TEST_F(CaptureTest, RefreshWidensThenNarrowsAndForgetsAClosedWindow) {
  class CaptureWindow& w = Open();
  const int width = w.Width();
  VXMModule::ResetCapture();
  VXMModule::ResetCapture();
  EXPECT_EQ(w.Width(), width + 2);
  CaptureRefreshTimer timer;  // as the two timers act
  timer.SetMode(platform::Timer::kModeMultiple);
  timer.Fire();
  EXPECT_EQ(w.Width(), width + 1);
  EXPECT_EQ(timer.Mode(), platform::Timer::kModeOff);  // one act, one pixel
  CaptureRefreshTimer second;
  second.SetMode(platform::Timer::kModeMultiple);
  second.Fire();
  EXPECT_EQ(w.Width(), width);

  w.Close();
  platform::DestroyClosedWindows();
  CaptureRefreshTimer late;
  late.SetMode(platform::Timer::kModeMultiple);
  late.Fire();
  EXPECT_EQ(ExistingCaptureWindow(), nullptr);
}

TEST_F(CaptureTest, ResetVideoDevicesDeletesTheSettingsAndCloses) {
  class CaptureWindow& w = Open();
  rt_.videoSettings.answers = {Pattern(720, 576)};
  w.VideoSettings();
  ASSERT_TRUE(std::filesystem::exists(CaptureSettingsPath()));
  w._ResetVideoDevices_Action();
  EXPECT_FALSE(std::filesystem::exists(CaptureSettingsPath()));
  EXPECT_EQ(rt_.messages.Texts().back().substr(0, 55),
            "The Zorvane window will now close and reset your video ");
  EXPECT_TRUE(w.Closed());
  platform::DestroyClosedWindows();
  EXPECT_EQ(Open().qGrab->SourceVideoRect()->Height, 486);  // the platform's own default
}

TEST_F(CaptureTest, ItsMenuEntriesWorkWhileItIsInFront) {
  class CaptureWindow& w = Open();
  Activate(w);
  platform::UpdateMenus();
  for (auto* item : {appmenu::VideoSetteingsMenu(), appmenu::VideoDeckControl(),
                     appmenu::VideoGrabMenu(), appmenu::FileClose(), appmenu::ResetVideoDevices()})
    EXPECT_TRUE(item->Enabled()) << item->Name();
  EXPECT_FALSE(appmenu::FileSave()->Enabled());
  EXPECT_TRUE(platform::ChooseMenuItem("VideoGrabMenu"));
  EXPECT_EQ(scripts_.log.front(), "placestilinps 720,486");
  EXPECT_TRUE(platform::ChooseMenuItem("FileClose"));
  EXPECT_TRUE(w.Closed());
}

}  // namespace
