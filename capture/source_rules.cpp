/*
 * Derives the window size and the format list from a frame size; both format functions read one
 * fixed table, so the sizes listed are exactly those that find a list.
 */
#include "capture/source_rules.h"

#include <algorithm>

namespace capture {

namespace {

struct PrepRow {
  FrameSize size;
  std::vector<std::string_view> formats;
};

const std::vector<PrepRow>& PrepTable() {
  // Built once and kept for the program's life, so the pointers PrepFormatsFor returns into it
  // stay valid.
  static const std::vector<PrepRow> table = {
      {{720, 480},
       {"720 x 540 NTSC D1/DV", "720 x 480 NTSC DV", "864 x 480 NTSC DV Wide",
        "720 x 480 NTSC DV Wide"}},
      {{720, 486}, {"720 x 540 NTSC D1/DV", "648 x 486 NTSC D1", "720 x 486 NTSC D1"}},
      {{720, 576},
       {"768 x 576 PAL D1/DV", "720 x 576 PAL D1/DV", "1024 x 576 PAL Wide",
        "720 x 576 PAL D1/DV Wide"}},
      {{1280, 720}, {"1280 x 720 HDTV 720P"}},
      {{1920, 1080}, {"1920 x 1080 HDTV 1080i"}},
      {{960, 720}, {"1280 x 720 HDTV 720P", "960 x 720 DVCPRO HD 720p"}},
      {{1440, 1080}, {"1920 x 1080 HDTV 1080i", "1440 x 1080 DVCPRO HD 1080i"}},
  };
  return table;
}

}  // namespace

FrameSize CaptureWindowSize(FrameSize source, FrameSize screen) {
  // Doubles keep the thirds exact, and a source of exactly two thirds stays full size. On a 1440 x
  // 900 screen the limits are 960 and 600: 720 x 480 gives a 720 x 575 window, while 1920 x 1080
  // is halved to 960 x 540 and gives 960 x 635.
  const bool large =
      source.width > 2.0 * screen.width / 3.0 || source.height > 2.0 * screen.height / 3.0;
  const FrameSize video =
      large ? FrameSize{(source.width + 1) / 2, (source.height + 1) / 2} : source;
  return {std::max(video.width, kStripMinWidth), video.height + kStripHeight};
}

const std::vector<std::string_view>* PrepFormatsFor(FrameSize source) {
  for (const PrepRow& row : PrepTable())
    if (row.size == source) return &row.formats;
  return nullptr;
}

std::vector<FrameSize> PrepFrameSizes() {
  std::vector<FrameSize> sizes;
  for (const PrepRow& row : PrepTable()) sizes.push_back(row.size);
  return sizes;
}

}  // namespace capture
