/*
 * Keeps the table of video formats and finds a row by its list text. The table is built on the
 * first call and lives until the program ends, so a pointer returned by the search stays valid and
 * must not be freed.
 */
#include "host/video_formats.h"

#include "host/pixel_aspect.h"
#include "platform/text.h"

namespace host {

const std::vector<VideoFormat>& VideoFormats() {
  static const std::vector<VideoFormat> formats = {
      {"720 x 540 NTSC D1/DV", 720, 540, aspect::kSquare, false},
      {"648 x 486 NTSC D1", 648, 486, aspect::kSquare, false},
      {"864 x 480 NTSC DV Wide", 864, 480, aspect::kSquare, false},
      {"768 x 576 PAL D1/DV", 768, 576, aspect::kSquare, false},
      {"1024 x 576 PAL Wide", 1024, 576, aspect::kSquare, false},
      {"1280 x 720 HDTV 720P", 1280, 720, aspect::kSquare, true},
      {"1920 x 1080 HDTV 1080i", 1920, 1080, aspect::kSquare, true},
      {"720 x 480 NTSC DV", 720, 480, aspect::kNtsc, false},
      {"720 x 480 NTSC DV Wide", 720, 480, aspect::kNtscWide, false},
      {"720 x 486 NTSC D1", 720, 486, aspect::kNtsc, false},
      {"720 x 576 PAL D1/DV", 720, 576, aspect::kPal, false},
      {"720 x 576 PAL D1/DV Wide", 720, 576, aspect::kPalWide, false},
      {"960 x 720 DVCPRO HD 720p", 960, 720, aspect::kDvcproHd, true},
      {"1440 x 1080 DVCPRO HD 1080i", 1440, 1080, aspect::kDvcproHd, true},
  };
  return formats;
}

// The whole text has to match, because size alone is ambiguous: two rows are 720 x 480 and differ
// only in pixel aspect.
const VideoFormat* FindVideoFormat(std::string_view name) {
  for (const VideoFormat& f : VideoFormats())
    if (platform::StrEq(f.name, name)) return &f;
  return nullptr;
}

}  // namespace host
