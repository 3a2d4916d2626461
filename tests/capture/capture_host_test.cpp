// A grab of the test pattern into the real image host: the placed document's size, and the
// fields of the frame kept or de-interlaced as the chosen format says.
#include "host/image_host.h"
#include "platform/script_runtime.h"
#include "tests/capture/capture_fixture.h"

namespace {

class CaptureHostTest : public testing_capture::CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    previous_ = platform::SetScriptEngine(&host_);
    host_.SetLogSink([](const std::string&) {});
    App& a = TheApp();
    a.gridopacity = a.boxopacity = 100;
    a.gridr = a.boxr = 255;
    a.hdsgpref = 1;
  }
  void TearDown() override {
    platform::SetScriptEngine(previous_);
    CaptureTest::TearDown();
  }
  // Whether two neighbouring lines under the colour bars differ, as two fields of a moving
  // picture taken half a frame apart do.
  static bool Combed(const host::Document& d) {
    const host::Raster& p = d.layers.front().pixels;
    const int y = p.height() - 20;
    for (int x = 0; x < p.width(); ++x)
      if (!(p.at(x, y) == p.at(x, y + 1))) return true;
    return false;
  }

  host::ImageHost host_;
  platform::ScriptEngine* previous_ = nullptr;
};

TEST_F(CaptureHostTest, TheStillTakesItsFormatsSizeAndFields) {
  struct Case {
    int standard;  // of the test pattern
    int row;       // of the format list
    int grabpref;
    int width, height;
    bool combed;
  } cases[] = {
      {1, 2, 2, 720, 486, true},    // raw: both fields as grabbed
      {1, 2, 1, 720, 486, false},   // "720 x 486 NTSC D1": de-interlaced
      {1, 1, 1, 648, 486, false},   // "648 x 486 NTSC D1"
      {0, 2, 1, 864, 480, false},   // "864 x 480 NTSC DV Wide"
      {5, 0, 1, 1280, 720, false},  // 960 x 720 for "1280 x 720 HDTV 720P"
      {4, 0, 1, 1920, 1080, false},
  };
  // Movement between the fields: the bar is half way across.
  rt_.videoClock.Advance(1.0);
  for (const Case& c : cases) {
    platform::SelectVideoInput({"", c.standard, true});
    TheApp().grabpref = c.grabpref;
    class CaptureWindow& w = Open();
    rt_.videoClock.Advance(0.25);
    w.grabprep->SetListIndex(c.row);
    w.GrabStill();
    ASSERT_NE(host_.Front(), nullptr);
    EXPECT_EQ(host_.Front()->width, c.width) << w.grabprep->Text();
    EXPECT_EQ(host_.Front()->height, c.height) << w.grabprep->Text();
    if (c.height == 486 || c.height == 480) {
      EXPECT_EQ(Combed(*host_.Front()), c.combed) << w.grabprep->Text();
    }
    w.Close();
    platform::DestroyClosedWindows();
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

}  // namespace
