// The video grabber on its test pattern: frame sizes, fields, the running time code, the
// "no signal" state, its settings bytes and its dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/test_pattern.h"
#include "platform/video_grabber.h"

namespace {

using platform::IntegerRect;
using platform::VideoInputChoice;

// A clock moved by hand, and the test pattern as the current input, for each test.
class GrabberTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test that selects nothing itself works on the default choice, a
  // frame of 720 x 486.
  void SetUp() override {
    // The lambda reads now_ through this, so it must not outlive the fixture. SetVideoClock hands
    // back the clock it replaces, which TearDown installs again.
    oldClock_ = platform::SetVideoClock([this] { return now_; });
    platform::SelectVideoInput({});
  }
  void TearDown() override {
    platform::SetVideoClock(oldClock_);
    platform::ResetVideoInput();
  }
  // The clock counts microseconds: 61.2 seconds add 61,200,000. Time moves only through this call,
  // so no test has to wait.
  void Seconds(double s) { now_ += static_cast<int64_t>(s * 1e6); }

  // Starts well above zero, so a time code of 00:00:00:00 at the start of a preview shows that it
  // counts from there and not from the clock's own zero.
  int64_t now_ = 1'000'000'000;
  std::function<int64_t()> oldClock_;
};

// A row of a picture, as bytes.
std::string Row(const platform::ClipboardImage& p, int y) {
  // Rows lie one after another without padding, four bytes a pixel. Widening to size_t comes
  // before the multiplication, so the offset is not computed in int.
  return std::string(reinterpret_cast<const char*>(p.rgba.data()) + size_t(y) * p.width * 4,
                     size_t(p.width) * 4);
}

TEST_F(GrabberTest, EachStandardGivesItsFrameWithFieldsWhereInterlaced) {
  const auto& standards = platform::VideoStandards();
  for (int i = 0; i < static_cast<int>(standards.size()); ++i) {
    const platform::VideoStandard& s = standards[i];
    platform::SelectVideoInput({"", i, true});
    platform::VideoGrabber g;
    g.InitGrabber();
    g.InitVideo();
    ASSERT_EQ(g.SourceVideoRect(), (IntegerRect{0, 0, s.width, s.height})) << s.name;
    g.Prepare(true, false);
    g.StartPreview();
    Seconds(0.5);
    const platform::ClipboardImage frame = g.GrabPicture(*g.SourceVideoRect());
    ASSERT_EQ(frame.width, s.width);
    ASSERT_EQ(frame.height, s.height);
    // The moving bar runs under the colour bars: there the two fields of an interlaced frame are
    // half a frame apart, and the lines of a progressive one agree.
    const int y = s.height - 20;
    // Lines y and y + 1 belong to different fields, y and y + 2 to the same one. So neighbours
    // differ just when the standard is interlaced, while lines two apart always agree.
    EXPECT_EQ(Row(frame, y) != Row(frame, y + 1), s.interlaced) << s.name;
    EXPECT_EQ(Row(frame, y), Row(frame, y + 2)) << s.name;
  }
}

TEST_F(GrabberTest, TheTimeCodeRunsWhilePlayingAndHoldsWhilePaused) {
  platform::SelectVideoInput({"", 2, true});  // PAL: 25 frames a second
  platform::VideoGrabber g;
  g.InitGrabber();
  g.InitVideo();
  g.StartPreview();
  g.Poll();
  EXPECT_EQ(g.TestPatternTimeCode(), "00:00:00:00");
  Seconds(61.2);
  g.Poll();
  // 61.2 s at 25 frames a second is frame 1530: 61 whole seconds take 1525 frames, and 5 are left
  // over.
  EXPECT_EQ(g.TestPatternTimeCode(), "00:01:01:05");
  const platform::ClipboardImage before = g.GrabPicture({0, 0, 720, 576});
  g.Pause();
  Seconds(3);
  g.Poll();
  EXPECT_EQ(g.TestPatternTimeCode(), "00:01:01:05");
  // Three seconds have passed on the clock, yet the picture is still the same byte for byte.
  EXPECT_EQ(g.GrabPicture({0, 0, 720, 576}).rgba, before.rgba);
  g.Play();
  Seconds(1);
  g.Poll();
  // Playing goes on from the held frame: 1530 + 25 = 1555, which is 1:02 and 5 frames. Had the
  // pause counted, this would read 00:01:05:05.
  EXPECT_EQ(g.TestPatternTimeCode(), "00:01:02:05");
  EXPECT_NE(g.GrabPicture({0, 0, 720, 576}).rgba, before.rgba);

  platform::TestPattern ntsc(platform::VideoStandards()[1]);
  // The frame number is rounded down: after one second frame 29 is still showing.
  EXPECT_EQ(ntsc.FrameAt(1'000'000), 29);  // 29.97 frames a second
  // Labels count 30 frames to the second and skip no numbers: 108000 = 30 x 3600. At 29.97 frames
  // a second that label comes about 3.6 s after a real hour.
  EXPECT_EQ(ntsc.TimeCode(108000), "01:00:00:00");
}

TEST_F(GrabberTest, NoSignalGivesNoRectangleAndNoPicture) {
  platform::SelectVideoInput({"", 1, false});
  platform::VideoGrabber g;
  g.InitGrabber();
  g.InitVideo();
  EXPECT_FALSE(g.CurrentVideoSize());
  EXPECT_FALSE(g.SourceVideoRect());
  g.StartPreview();
  EXPECT_TRUE(g.GrabPicture({0, 0, 720, 486}).empty());
}

TEST_F(GrabberTest, GrabTakesTheRectangleWithinTheFrame) {
  platform::VideoGrabber g;
  g.InitVideo();
  EXPECT_EQ(g.GrabPicture({0, 0, 100, 50}).width, 100);
  // The part outside the frame is cut off, not filled: 720 - 700 = 20 columns and 486 - 480 = 6
  // rows remain.
  const platform::ClipboardImage clipped = g.GrabPicture({700, 480, 100, 100});
  EXPECT_EQ(clipped.width, 20);
  EXPECT_EQ(clipped.height, 6);
  EXPECT_TRUE(g.GrabPicture({800, 0, 10, 10}).empty());
}

TEST_F(GrabberTest, SettingsBytesRestoreTheInputAndDamagedOnesAreIgnored) {
  platform::SelectVideoInput({"", 4, true});
  platform::VideoGrabber a;
  a.InitVideo();
  const std::string bytes = a.Settings();

  platform::SelectVideoInput({});
  platform::VideoGrabber b;
  b.InitVideo();
  // The width before restoring, so that 1920 below can only come from the settings bytes.
  ASSERT_EQ(b.SourceVideoRect()->Width, 720);
  ASSERT_TRUE(b.SetSettings(bytes));
  EXPECT_EQ(b.SourceVideoRect(), (IntegerRect{0, 0, 1920, 1080}));
  // The choice is the system's default for the grabbers that follow.
  EXPECT_EQ(platform::CurrentVideoInput(), (VideoInputChoice{"", 4, true}));

  auto with = [&](size_t i, char c) {
    std::string s = bytes;
    s[i] = c;
    return s;
  };
  // Keeps the first six bytes, then writes the path's length in one byte and the path itself. The
  // paths used here are short enough for that byte.
  auto device = [&](const std::string& path) {
    std::string s = bytes.substr(0, 6);
    return s + static_cast<char>(path.size()) + path;
  };
  // Each entry spoils one thing in otherwise good bytes, so each check is met on its own.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"cut short", bytes.substr(0, 6)},
      {"another grabber's", with(0, 'Q')},
      {"a later version", with(4, 2)},
      {"no such standard", with(5, 7)},
      {"bytes after the end", bytes + "x"},
      {"a path longer than the bytes", with(6, 5)},
      {"a file that is no device", device("/etc/passwd")},
      {"a path out of /dev", device("/dev/video0/../../etc/passwd")},
  };
  for (const auto& [what, s] : damaged) {
    EXPECT_FALSE(b.SetSettings(s)) << what;
    // Refused bytes leave the grabber on the input it had.
    EXPECT_EQ(b.SourceVideoRect()->Width, 1920) << what;
  }
  // Built by the same helper as the two refused paths, so those failed for where they point and
  // not for their layout.
  EXPECT_TRUE(b.SetSettings(device("/dev/video3")));

  // Stored settings choose the input, not whether its cable is in.
  platform::SelectVideoInput({"", 1, false});
  platform::VideoGrabber c;
  c.InitVideo();
  // The bytes were saved with a signal present, but only their standard, 4, is taken over; the
  // current "no signal" stays.
  EXPECT_TRUE(c.SetSettings(bytes));
  EXPECT_FALSE(c.SourceVideoRect());
  EXPECT_EQ(platform::CurrentVideoInput(), (VideoInputChoice{"", 4, false}));
}

class AnsweringDialog : public platform::VideoSettingsService {
 public:
  // The choice goes in as the current settings and comes out as the answer; on false it is left
  // untouched.
  bool Ask(VideoInputChoice& choice, const std::vector<platform::VideoDeviceInfo>&) override {
    shown = choice;
    if (!answer) return false;
    choice = *answer;
    return true;
  }
  // Empty stands for a cancelled dialog.
  std::optional<VideoInputChoice> answer;
  VideoInputChoice shown;
};

TEST_F(GrabberTest, TheDialogShowsTheSettingsAndAConfirmedChoiceTakesEffect) {
  AnsweringDialog dialog;
  auto* old = platform::SetVideoSettingsService(&dialog);
  platform::VideoGrabber g;
  g.InitVideo();
  g.AskVideoSettings();  // cancelled
  EXPECT_EQ(dialog.shown, VideoInputChoice{});
  EXPECT_EQ(g.SourceVideoRect()->Width, 720);
  dialog.answer = VideoInputChoice{"", 6, true};
  g.AskVideoSettings();
  EXPECT_EQ(g.SourceVideoRect(), (IntegerRect{0, 0, 1440, 1080}));
  dialog.answer = VideoInputChoice{"", 6, false};
  g.AskVideoSettings();
  EXPECT_FALSE(g.SourceVideoRect());
  // The service is a local object, so the old one goes back before it is destroyed.
  platform::SetVideoSettingsService(old);
}

}  // namespace
