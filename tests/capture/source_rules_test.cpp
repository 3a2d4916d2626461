// The capture window's size for a source, and the formats its "Prep File:" list offers.
#include <gtest/gtest.h>

#include "app/video_formats.h"
#include "capture/source_rules.h"

namespace {

using capture::FrameSize;

TEST(CaptureWindowSize, LargeSourcesShowAtHalfSize) {
  struct Case {
    FrameSize source, screen, window;
  } cases[] = {
      {{720, 486}, {1024, 768}, {360, 338}},     // 720 > 682.67
      {{1920, 1080}, {1920, 1200}, {960, 635}},  // 1920 > 1280
      {{720, 480}, {1080, 768}, {720, 575}},     // exactly two thirds of the width: full size
      {{720, 486}, {1280, 729}, {720, 581}},     // exactly two thirds of the height
      {{720, 487}, {1280, 729}, {360, 339}},     // one line more is large; the odd half rounds up
      {{640, 480}, {1024, 768}, {640, 575}},
      {{320, 240}, {1024, 768}, {360, 335}},  // no narrower than the strip's controls need
  };
  for (const Case& c : cases)
    EXPECT_EQ(capture::CaptureWindowSize(c.source, c.screen), c.window)
        << c.source.width << " x " << c.source.height;
}

TEST(PrepFormats, ListPerSourceSize) {
  using L = std::vector<std::string_view>;
  EXPECT_EQ(*capture::PrepFormatsFor({960, 720}),
            (L{"1280 x 720 HDTV 720P", "960 x 720 DVCPRO HD 720p"}));
  EXPECT_EQ(*capture::PrepFormatsFor({720, 480}),
            (L{"720 x 540 NTSC D1/DV", "720 x 480 NTSC DV", "864 x 480 NTSC DV Wide",
               "720 x 480 NTSC DV Wide"}));
  EXPECT_EQ(capture::PrepFormatsFor({640, 480}), nullptr);
  EXPECT_EQ(capture::PrepFormatsFor({480, 720}), nullptr);
}

// Each offered format is one the still preparation accepts for that source size, so a grab
// from a listed size always finds its script.
TEST(PrepFormats, EveryOfferedFormatPreparesItsSourceSize) {
  for (const FrameSize size : capture::PrepFrameSizes()) {
    for (std::string_view text : *capture::PrepFormatsFor(size)) {
      const VideoFormat* format = FindVideoFormat(text);
      ASSERT_NE(format, nullptr) << text;
      bool accepted = false;
      for (const StillSize& s : format->stills)
        accepted = accepted || (s.width == size.width && s.height == size.height);
      EXPECT_TRUE(accepted) << text << " for " << size.width << " x " << size.height;
    }
  }
}

}  // namespace
