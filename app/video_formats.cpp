/*
 * Holds the table of video formats and what is derived from it: the lookup by text, the canvas,
 * the rows of the format list and the code recorded for a choice. A format's code is also its row
 * in that list, so the table's order, the codes, VideoFormatListRows, FormatRowFor and the two
 * first-row constants must change together. RecordFormatChoice depends on this when it turns the
 * popup's state into a code.
 */
#include "app/video_formats.h"

#include "platform/controls.h"
#include "platform/text.h"

namespace {

// For formats with a single script whatever the safe grid; the second slot stays null.
constexpr FormatScript One(ScriptProc script) {
  return {script, nullptr};
}
// The order matters: 16x9 comes first and 4x3 second, and both have the same type, so the compiler
// would not notice a swap.
constexpr FormatScript Hd(ScriptProc script16x9, ScriptProc script4x3) {
  return {script16x9, script4x3};
}
// Both slots are null. The non-square formats have it in the place where the square ones hold
// their script for layered documents.
constexpr FormatScript kRefused{};

}  // namespace

// Built on the first call and not changed afterwards, so pointers and views into it stay good
// while the program runs. The seven square formats carry codes 2 to 8 and the seven non-square
// ones 12 to 18; the gap is the blank row, heading and separator between the two blocks.
const std::vector<VideoFormat>& VideoFormats() {
  static const std::vector<VideoFormat> formats = {
      {"720 x 540 NTSC D1/DV",
       2,
       {720, 540},
       true,
       One(d1spsg),
       One(graphicd1sp),
       One(graphicd1sp2),
       {{720, 486, One(d1spvidstill)}, {720, 480, One(dvspvidstill)}},
       "Your video still is not the correct size to be prepared as a NTSC D1/DV file.",
       false},
      {"648 x 486 NTSC D1",
       3,
       {648, 486},
       true,
       One(d1smsg),
       One(graphicd1smsp),
       One(graphicd1smsp2),
       {{720, 486, One(d1smvidstill)}},
       "Your video still is not the correct size to be prepared as a 648x486 NTSC D1 file.",
       false},
      {"864 x 480 NTSC DV Wide",
       4,
       {864, 480},
       true,
       One(dvwspsg),
       One(graphicdvwsp),
       One(graphicdvwsp2),
       {{720, 480, One(dvspwvidstill)}},
       "Your video still is not the correct size to be prepared as a Wide NTSC DV file.",
       false},
      {"768 x 576 PAL D1/DV",
       5,
       {768, 576},
       true,
       One(palspsg),
       One(graphicpalsp),
       One(graphicpalsp2),
       {{720, 576, One(palspvidstill)}},
       "Your video still is not the correct size to be prepared as a PAL file.",
       false},
      {"1024 x 576 PAL Wide",
       6,
       {1024, 576},
       true,
       One(palwspsg),
       One(graphicpalwsp),
       One(graphicpalwsp2),
       {{720, 576, One(palspwvidstill)}},
       "Your video still is not the correct size to be prepared as a Wide PAL file.",
       false},
      {"1280 x 720 HDTV 720P",
       7,
       {1280, 720},
       true,
       Hd(hdasg, hdasdsg),
       Hd(graphichd1, graphichd1sd),
       Hd(graphichd12, graphichd1sd2),
       {{1280, 720, Hd(hd1vidstill, hd1sdvidstill)}, {960, 720, Hd(hd3vidstill, hd3sdvidstill)}},
       "Your video still is not the correct size to be prepared as a HDTV 720P file.",
       // A progressive frame has no fields to drop.
       true},
      {"1920 x 1080 HDTV 1080i",
       8,
       {1920, 1080},
       true,
       Hd(hdbsg, hdbsdsg),
       Hd(graphichd2, graphichd2sd),
       // Layered documents have the one 1080i script, whatever the safe grid.
       One(graphichd22),
       {{1920, 1080, Hd(hd2vidstill, hd2sdvidstill)}, {1440, 1080, Hd(hd4vidstill, hd4sdvidstill)}},
       "Your video still is not the correct size to be prepared as a HDTV 1080i file.",
       false},
      {"720 x 480 NTSC DV",
       12,
       {720, 480},
       false,
       One(dvsg),
       One(graphicdvnsp),
       kRefused,
       {{720, 480, One(dvvidstill)}},
       "Your video still is not the correct size to be prepared as a NTSC DV file.",
       false},
      {"720 x 480 NTSC DV Wide",
       13,
       {720, 480},
       false,
       One(dvwsg),
       One(graphicdvwnsp),
       kRefused,
       {{720, 480, One(dvwvidstill)}},
       "Your video still is not the correct size to be prepared as a NTSC DV Wide file.",
       false},
      {"720 x 486 NTSC D1",
       14,
       {720, 486},
       false,
       One(d1sg),
       One(graphicd1nsp),
       kRefused,
       {{720, 486, One(d1vidstill)}},
       "Your video still is not the correct size to be prepared as a NTSC D1 file.",
       false},
      {"720 x 576 PAL D1/DV",
       15,
       {720, 576},
       false,
       One(palsg),
       One(graphicpalnsp),
       kRefused,
       {{720, 576, One(palvidstill)}},
       "Your video still is not the correct size to be prepared as a PAL D1/DV file.",
       false},
      {"720 x 576 PAL D1/DV Wide",
       16,
       {720, 576},
       false,
       One(palwsg),
       One(graphicpalwnsp),
       kRefused,
       {{720, 576, One(palwvidstill)}},
       "Your video still is not the correct size to be prepared as a PAL D1/DV Wide file.",
       false},
      {"960 x 720 DVCPRO HD 720p",
       17,
       {960, 720},
       false,
       Hd(hdanspsg, hdanspsdsg),
       Hd(graphichd1nsp, graphichd1nspsd),
       kRefused,
       {{960, 720, Hd(hd1nspvidstill, hd1nspsdvidstill)}},
       "Your video still is not the correct size to be prepared as a DVCPRO HD 720p file.",
       false},
      {"1440 x 1080 DVCPRO HD 1080i",
       18,
       {1440, 1080},
       false,
       Hd(hdbnspsg, hdbnspsdsg),
       Hd(graphichd2nsp, graphichd2nspsd),
       kRefused,
       {{1440, 1080, Hd(hd2nspvidstill, hd2nspsdvidstill)}},
       "Your video still is not the correct size to be prepared as a DVCPRO HD 1080i file.",
       false},
  };
  return formats;
}

// The result points into the static table, so the caller does not own it. Headings and separators
// equal no format's text and give nullptr, which both callers below test for.
const VideoFormat* FindVideoFormat(std::string_view text) {
  for (const VideoFormat& f : VideoFormats())
    if (platform::StrEq(f.text, text)) return &f;
  return nullptr;
}

// For an unknown text the 0 by 0 canvas makes BugGridInBounds refuse a switched-on grid whose
// right or bottom edge lies above 0.
Canvas CanvasForFormat(std::string_view formatText) {
  const VideoFormat* f = FindVideoFormat(formatText);
  return f ? f->canvas : Canvas{};
}

// Rows 0 and 1 are a heading and its separator, 2 to 8 the square formats, 9 to 11 the blank row,
// heading and separator, and 12 to 18 the non-square formats. The rows are views of the static
// table's texts and of string literals, so they outlive this function.
const std::vector<std::string_view>& VideoFormatListRows() {
  static const std::vector<std::string_view> rows = [] {
    constexpr std::string_view kSeparator = "---------------------";  // 21 hyphens
    std::vector<std::string_view> r = {"Square Pixel", kSeparator};
    for (const VideoFormat& f : VideoFormats())
      if (f.square) r.push_back(f.text);
    r.insert(r.end(), {"", "Non-Square Pixel", kSeparator});
    for (const VideoFormat& f : VideoFormats())
      if (!f.square) r.push_back(f.text);
    return r;
  }();
  return rows;
}

// Row 10, the second heading, becomes kFirstNonSquareRow, while row 5 is a format and stays 5.
// Numbers outside the list, negative ones included, also come back unchanged.
int32_t FormatRowFor(int32_t row) {
  if (row == 0 || row == 1) return kFirstSquareRow;
  if (row >= 9 && row <= 11) return kFirstNonSquareRow;
  return row;
}

// Choosing row 10 shows "Non-Square Pixel", which matches no format, so the first step leaves the
// code alone; the second moves the popup to the first non-square row and records that. When
// neither step applies, the code keeps its old value.
void RecordFormatChoice(platform::PopupMenu& popup, int32_t& code) {
  if (const VideoFormat* f = FindVideoFormat(popup.Text())) code = f->code;
  // Headings, separators and the blank row are no choice: the first format of the block is.
  if (const int32_t row = FormatRowFor(popup.ListIndex()); row != popup.ListIndex()) {
    popup.SetListIndex(row);
    // The row can serve as the code only because the two agree for every format.
    code = row;
  }
}
