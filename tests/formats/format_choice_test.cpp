/*
 * Pins down how the text of a video format, together with the safe-grid radios, a layer count or a
 * frame size, is turned into a script or a refusal message. Tables hold the expected answers, and
 * loops run them against the format list, the new-document choice, the graphic choice, the
 * palette-still choice and the captured-still plan. The two Describe overloads reduce a result to
 * one string, so that a script, a message and an empty answer compare in the same way. Both still
 * tests draw on one table and one list of frames, so a change to an accepted size reaches both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_choice.h"
#include "formats/script_name.h"

namespace {

using formats::Layers;
using formats::SafeGridRadios;
using testing_formats::ScriptName;

// The first flag is the 16:9 radio and the second the 4:3 one. The tests also fix the two odd
// states: with both set 16:9 wins, and with neither set a new document of a format with two
// variants gets no script.
const SafeGridRadios k16x9{true, false};
const SafeGridRadios k4x3{false, true};
const SafeGridRadios kNeither{false, false};
const SafeGridRadios kBoth{true, true};

// A message takes precedence: were a choice to carry both, only the message would show. The prefix
// keeps a refusal from being mistaken for a script name, and a choice with neither comes out as an
// empty string.
std::string Describe(const formats::Choice& c) {
  if (c.message) return std::string("message: ") + c.message;
  return ScriptName(c.script);
}

// The list mixes formats with headings, hyphen rows and a blank. A row that is not a format rests
// on the next format below it: rows 0 and 1 rest on 2, and rows 9 to 11 rest on 12. A format rests
// on itself.
TEST(FormatList, RowsAndTheRowEachSelectionRestsOn) {
  const std::string hyphens(21, '-');
  struct Row {
    std::string text;
    int32_t restsOn;
  };
  const std::vector<Row> expected = {
      {"Square Pixel", 2},
      {hyphens, 2},
      {"720 x 540 NTSC D1/DV", 2},
      {"648 x 486 NTSC D1", 3},
      {"864 x 480 NTSC DV Wide", 4},
      {"768 x 576 PAL D1/DV", 5},
      {"1024 x 576 PAL Wide", 6},
      {"1280 x 720 HDTV 720P", 7},
      {"1920 x 1080 HDTV 1080i", 8},
      {"", 12},
      {"Non-Square Pixel", 12},
      {hyphens, 12},
      {"720 x 480 NTSC DV", 12},
      {"720 x 480 NTSC DV Wide", 13},
      {"720 x 486 NTSC D1", 14},
      {"720 x 576 PAL D1/DV", 15},
      {"720 x 576 PAL D1/DV Wide", 16},
      {"960 x 720 DVCPRO HD 720p", 17},
      {"1440 x 1080 DVCPRO HD 1080i", 18},
  };
  const auto& rows = VideoFormatListRows();
  // This has to stop the test on failure, because the loop below indexes both vectors up to row 18
  // and a shorter list would be read past its end.
  ASSERT_EQ(rows.size(), expected.size());
  for (int32_t i = 0; i < 19; ++i) {
    EXPECT_EQ(rows[i], expected[i].text) << "row " << i;
    EXPECT_EQ(FormatRowFor(i), expected[i].restsOn) << "row " << i;
    // A format's code is its row.
    const VideoFormat* f = FindVideoFormat(expected[i].text);
    // Checks both directions: a row that rests on itself must be found as a format, such as row
    // 12, and a row that rests elsewhere must not, such as the heading in row 10.
    ASSERT_EQ(f != nullptr, expected[i].restsOn == i) << "row " << i;
    if (!f) continue;
    EXPECT_EQ(f->code, i);
    // Rows 0, 1 and 9 to 11 have been skipped by now, so the comparison splits the formats into
    // rows 2 to 8, square, and 12 to 18, non-square.
    EXPECT_EQ(f->square, i < 9) << f->text;
  }
}

TEST(FormatChoice, NewDocumentScriptForEveryFormatAndSafeGrid) {
  struct Case {
    const char* format;
    const char* script16x9;
    const char* script4x3;  // nullptr: the format has no 4:3 variant
  };
  // In the order the action tests them; the DVCPRO 720 test is written with a capital P.
  const Case cases[] = {
      {"720 x 486 NTSC D1", "d1sg", nullptr},
      {"720 x 540 NTSC D1/DV", "d1spsg", nullptr},
      {"648 x 486 NTSC D1", "d1smsg", nullptr},
      {"720 x 480 NTSC DV", "dvsg", nullptr},
      {"864 x 480 NTSC DV Wide", "dvwspsg", nullptr},
      {"720 x 480 NTSC DV Wide", "dvwsg", nullptr},
      {"720 x 576 PAL D1/DV", "palsg", nullptr},
      {"720 x 576 PAL D1/DV Wide", "palwsg", nullptr},
      {"768 x 576 PAL D1/DV", "palspsg", nullptr},
      {"1024 x 576 PAL Wide", "palwspsg", nullptr},
      {"1280 x 720 HDTV 720P", "hdasg", "hdasdsg"},
      {"1920 x 1080 HDTV 1080i", "hdbsg", "hdbsdsg"},
      {"960 x 720 DVCPRO HD 720P", "hdanspsg", "hdanspsdsg"},
      {"1440 x 1080 DVCPRO HD 1080i", "hdbnspsg", "hdbnspsdsg"},
  };
  for (const Case& c : cases) {
    // A second script marks the formats for which the radios matter. The others are expected to
    // give the same script in all four radio states.
    const bool hd = c.script4x3 != nullptr;
    EXPECT_EQ(ScriptName(formats::NewDocumentScript(c.format, k16x9)), c.script16x9) << c.format;
    // With both radios set, 4:3 must not override 16:9: 1280 x 720 HDTV 720P gives hdasg, not
    // hdasdsg.
    EXPECT_EQ(ScriptName(formats::NewDocumentScript(c.format, kBoth)), c.script16x9) << c.format;
    EXPECT_EQ(ScriptName(formats::NewDocumentScript(c.format, k4x3)),
              hd ? c.script4x3 : c.script16x9)
        << c.format;
    // With neither radio set an HD format gets no script at all, rather than a default variant.
    EXPECT_EQ(ScriptName(formats::NewDocumentScript(c.format, kNeither)), hd ? "" : c.script16x9)
        << c.format;
  }
  // Near misses count as unknown: neither a shortened text nor one with a trailing space is
  // matched, which rules out prefix matching and trimming.
  for (const char* other : {"Square Pixel", "---------------------", "", "Non-Square Pixel",
                            "720 x 480 NTSC", "720 x 480 NTSC DV Wide "})
    EXPECT_EQ(formats::NewDocumentScript(other, k16x9), nullptr) << other;
}

// The answer is treated as text, not parsed as a number. Exactly 1 means one layer, while 0 and
// the empty string mean no document. The other answers here count as several, even 1.0 and a 1
// with a leading space.
TEST(FormatChoice, LayerCountAnswers) {
  struct Case {
    const char* answer;
    Layers layers;
  };
  for (Case c : {Case{"1", Layers::One},
                 {"2", Layers::Several},
                 {"12", Layers::Several},
                 {"1.0", Layers::Several},
                 {" 1", Layers::Several},
                 {"0", Layers::NoDocument},
                 {"", Layers::NoDocument}})
    EXPECT_EQ(formats::ReadLayerCount(c.answer), c.layers) << '"' << c.answer << '"';
}

TEST(FormatChoice, GraphicScriptOrRefusalForEveryFormatLayerCountAndSafeGrid) {
  // Built with the same prefix that Describe puts before a message, so the table can hold refusals
  // and script names side by side.
  const std::string refused = std::string("message: ") + formats::kLayeredToNonSquareMessage;
  struct Case {
    const char* format;
    // One layer, then several, each with "16:9" on, "4:3" on and neither on.
    std::string one[3];
    // For the seven non-square formats several layers are refused whatever the radios say. The
    // square formats use separate scripts with a 2 appended, so graphichd12 is the layered
    // counterpart of graphichd1.
    std::string several[3];
  };
  const std::vector<Case> cases = {
      {"720 x 540 NTSC D1/DV",
       {"graphicd1sp", "graphicd1sp", "graphicd1sp"},
       {"graphicd1sp2", "graphicd1sp2", "graphicd1sp2"}},
      {"648 x 486 NTSC D1",
       {"graphicd1smsp", "graphicd1smsp", "graphicd1smsp"},
       {"graphicd1smsp2", "graphicd1smsp2", "graphicd1smsp2"}},
      {"864 x 480 NTSC DV Wide",
       {"graphicdvwsp", "graphicdvwsp", "graphicdvwsp"},
       {"graphicdvwsp2", "graphicdvwsp2", "graphicdvwsp2"}},
      {"768 x 576 PAL D1/DV",
       {"graphicpalsp", "graphicpalsp", "graphicpalsp"},
       {"graphicpalsp2", "graphicpalsp2", "graphicpalsp2"}},
      {"1024 x 576 PAL Wide",
       {"graphicpalwsp", "graphicpalwsp", "graphicpalwsp"},
       {"graphicpalwsp2", "graphicpalwsp2", "graphicpalwsp2"}},
      {"1280 x 720 HDTV 720P",
       {"graphichd1", "graphichd1sd", ""},
       {"graphichd12", "graphichd1sd2", ""}},
      // Layered 1080i has one script whatever the radios say.
      {"1920 x 1080 HDTV 1080i",
       {"graphichd2", "graphichd2sd", ""},
       {"graphichd22", "graphichd22", "graphichd22"}},
      {"720 x 480 NTSC DV",
       {"graphicdvnsp", "graphicdvnsp", "graphicdvnsp"},
       {refused, refused, refused}},
      {"720 x 480 NTSC DV Wide",
       {"graphicdvwnsp", "graphicdvwnsp", "graphicdvwnsp"},
       {refused, refused, refused}},
      {"720 x 486 NTSC D1",
       {"graphicd1nsp", "graphicd1nsp", "graphicd1nsp"},
       {refused, refused, refused}},
      {"720 x 576 PAL D1/DV",
       {"graphicpalnsp", "graphicpalnsp", "graphicpalnsp"},
       {refused, refused, refused}},
      {"720 x 576 PAL D1/DV Wide",
       {"graphicpalwnsp", "graphicpalwnsp", "graphicpalwnsp"},
       {refused, refused, refused}},
      {"960 x 720 DVCPRO HD 720p",
       {"graphichd1nsp", "graphichd1nspsd", ""},
       {refused, refused, refused}},
      {"1440 x 1080 DVCPRO HD 1080i",
       {"graphichd2nsp", "graphichd2nspsd", ""},
       {refused, refused, refused}},
  };
  // The order must match the three columns of Case: index 0 is 16:9, 1 is 4:3 and 2 is neither.
  // Reordering this array alone would compare answers with the wrong column.
  const SafeGridRadios radios[3] = {k16x9, k4x3, kNeither};
  for (const Case& c : cases) {
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Describe(formats::GraphicChoice(c.format, Layers::One, radios[r])), c.one[r])
          << c.format << " one layer, radios " << r;
      EXPECT_EQ(Describe(formats::GraphicChoice(c.format, Layers::Several, radios[r])),
                c.several[r])
          << c.format << " several layers, radios " << r;
      // With no document there is nothing to convert and nothing to refuse.
      EXPECT_EQ(Describe(formats::GraphicChoice(c.format, Layers::NoDocument, radios[r])), "")
          << c.format;
    }
  }
  // Whole text, letter case ignored: DV is not taken for DV Wide, nor the other way round.
  EXPECT_EQ(Describe(formats::GraphicChoice("720 X 480 ntsc dv wide", Layers::One, k16x9)),
            "graphicdvwnsp");
  // The table above spells this format with a small p. The capital one must select the same
  // format, and the 4:3 radio must still pick its second script.
  EXPECT_EQ(Describe(formats::GraphicChoice("960 x 720 DVCPRO HD 720P", Layers::One, k4x3)),
            "graphichd1nspsd");
  // Text that is not a format ends with neither script nor message, even for several layers, so
  // the refusal is kept for known non-square formats. The cut-off DV W shows that a partial match
  // is not enough.
  for (const char* other : {"Square Pixel", "", "Non-Square Pixel", "720 x 480 NTSC DV W"})
    for (Layers l : {Layers::One, Layers::Several})
      EXPECT_EQ(Describe(formats::GraphicChoice(other, l, k16x9)), "") << other;
}

// The frame sizes each format accepts for a still, in the order they are tried, with the
// format's size message. Palette stills and captured stills share them.
struct StillCase {
  const char* format;
  struct Size {
    int32_t w, h;
    const char* script16x9;
    const char* script4x3;  // nullptr: the same script whatever the safe grid
  };
  // The sizes within one format are distinct, so a frame matches at most one entry and Accepted
  // can stop at the first match.
  std::vector<Size> sizes;
  // Expected when a palette still has none of the sizes above. The captured-still test does not
  // use it, because there a wrong size shows only as a missing script.
  const char* message;
};
const std::vector<StillCase>& StillCases() {
  // A function-local static is built once, on the first call, and lasts until the program ends, so
  // references to it and the pointers that Accepted returns into it stay valid throughout the
  // tests.
  static const std::vector<StillCase> cases = {
      {"720 x 540 NTSC D1/DV",
       {{720, 486, "d1spvidstill", nullptr}, {720, 480, "dvspvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a NTSC D1/DV file."},
      {"648 x 486 NTSC D1",
       {{720, 486, "d1smvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a 648x486 NTSC D1 file."},
      {"864 x 480 NTSC DV Wide",
       {{720, 480, "dvspwvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a Wide NTSC DV file."},
      {"768 x 576 PAL D1/DV",
       {{720, 576, "palspvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a PAL file."},
      {"1024 x 576 PAL Wide",
       {{720, 576, "palspwvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a Wide PAL file."},
      {"1280 x 720 HDTV 720P",
       {{1280, 720, "hd1vidstill", "hd1sdvidstill"}, {960, 720, "hd3vidstill", "hd3sdvidstill"}},
       "Your video still is not the correct size to be prepared as a HDTV 720P file."},
      {"1920 x 1080 HDTV 1080i",
       {{1920, 1080, "hd2vidstill", "hd2sdvidstill"}, {1440, 1080, "hd4vidstill", "hd4sdvidstill"}},
       "Your video still is not the correct size to be prepared as a HDTV 1080i file."},
      {"720 x 480 NTSC DV",
       {{720, 480, "dvvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a NTSC DV file."},
      {"720 x 480 NTSC DV Wide",
       {{720, 480, "dvwvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a NTSC DV Wide file."},
      {"720 x 486 NTSC D1",
       {{720, 486, "d1vidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a NTSC D1 file."},
      {"720 x 576 PAL D1/DV",
       {{720, 576, "palvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a PAL D1/DV file."},
      {"720 x 576 PAL D1/DV Wide",
       {{720, 576, "palwvidstill", nullptr}},
       "Your video still is not the correct size to be prepared as a PAL D1/DV Wide file."},
      {"960 x 720 DVCPRO HD 720p",
       {{960, 720, "hd1nspvidstill", "hd1nspsdvidstill"}},
       "Your video still is not the correct size to be prepared as a DVCPRO HD 720p file."},
      {"1440 x 1080 DVCPRO HD 1080i",
       {{1440, 1080, "hd2nspvidstill", "hd2nspsdvidstill"}},
       "Your video still is not the correct size to be prepared as a DVCPRO HD 1080i file."},
  };
  return cases;
}

// Every frame size any format accepts, and the square canvases, which none accepts.
const std::pair<int32_t, int32_t> kFrames[] = {
    {720, 480}, {720, 486}, {720, 576}, {1280, 720}, {1920, 1080}, {960, 720}, {1440, 1080},
    {720, 540}, {648, 486}, {864, 480}, {768, 576},  {1024, 576},  {480, 720}, {0, 0},
};

// Returns a pointer into c.sizes, so c must outlive the result; null means that the format does
// not take the frame. Width and height must match in that order: 480 x 720 is not accepted where
// 720 x 480 is.
const StillCase::Size* Accepted(const StillCase& c, int32_t w, int32_t h) {
  for (const auto& s : c.sizes)
    if (s.w == w && s.h == h) return &s;
  return nullptr;
}

// Gives a whole number the form the still choice compares with, so 720 becomes 720.0. Without the
// suffix even the accepted sizes would be refused.
std::string Text(int32_t n) {
  return std::to_string(n) + ".0";
}

TEST(FormatChoice, PaletteStillScriptOrSizeMessageForEveryFormatSizeAndSafeGrid) {
  for (const StillCase& c : StillCases()) {
    for (auto [w, h] : kFrames) {
      const StillCase::Size* s = Accepted(c, w, h);
      const std::string where = std::string(c.format) + " on " + Text(w) + " x " + Text(h);
      // A wrong size brings the format's own message whichever radio is set. For 648 x 486 NTSC D1
      // that covers all the frames but 720 x 486.
      if (!s) {
        for (SafeGridRadios r : {k16x9, k4x3, kNeither})
          EXPECT_EQ(Describe(formats::StillChoice(c.format, Text(w), Text(h), r)),
                    std::string("message: ") + c.message)
              << where;
        continue;
      }
      EXPECT_EQ(Describe(formats::StillChoice(c.format, Text(w), Text(h), k16x9)), s->script16x9)
          << where;
      EXPECT_EQ(Describe(formats::StillChoice(c.format, Text(w), Text(h), kBoth)), s->script16x9)
          << where;
      EXPECT_EQ(Describe(formats::StillChoice(c.format, Text(w), Text(h), k4x3)),
                s->script4x3 ? s->script4x3 : s->script16x9)
          << where;
      // The size was accepted, so an HD format without a radio ends silently, with no script and
      // no size message. 1280 x 720 HDTV 720P on 1280.0 x 720.0 gives an empty string here.
      EXPECT_EQ(Describe(formats::StillChoice(c.format, Text(w), Text(h), kNeither)),
                s->script4x3 ? "" : s->script16x9)
          << where;
    }
  }
}

TEST(FormatChoice, PaletteStillSizesAreComparedAsTheDescriptionWritesThem) {
  const std::string d1Message =
      "message: Your video still is not the correct size to be prepared as a NTSC D1 file.";
  struct Case {
    const char* format;
    const char* width;
    const char* height;
    std::string expected;
  };
  const Case cases[] = {
      {"720 x 486 NTSC D1", "720.0", "486.0", "d1vidstill"},
      {"720 x 486 NTSC D1", "720", "486.0", d1Message},
      {"720 x 486 NTSC D1", "720.00", "486.0", d1Message},
      {"720 x 486 NTSC D1", "720.0", "486", d1Message},
      {"720 x 486 NTSC D1", "", "", d1Message},
      {"720 X 486 ntsc d1", "720.0", "486.0", "d1vidstill"},
      {"960 x 720 DVCPRO HD 720P", "960.0", "720.0", "hd1nspvidstill"},
      // No format: nothing at all, not even a message.
      {"Square Pixel", "720.0", "486.0", ""},
      {"", "720.0", "486.0", ""},
      {"---------------------", "720.0", "486.0", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(formats::StillChoice(c.format, c.width, c.height, k16x9)), c.expected)
        << c.format << " " << c.width << " x " << c.height;
}

// Puts the de-interlace step first and joins a script to it with the word then. Either part may be
// missing, and a plan with neither gives an empty string.
std::string Describe(const formats::CapturedStillPlan& p) {
  std::string s = p.deinterlace ? "deinterlaceeven" : "";
  if (p.script) s += (s.empty() ? "" : " then ") + ScriptName(p.script);
  return s;
}

TEST(FormatChoice, CapturedStillPlanForEveryFormatSourceAndSafeGridSetting) {
  for (const StillCase& c : StillCases()) {
    // Every format but the progressive 720p one drops a field first.
    const bool deinterlace = std::string(c.format) != "1280 x 720 HDTV 720P";
    const std::string first = deinterlace ? "deinterlaceeven" : "";
    // An absent or empty script leaves just the first step, so the word then is added only between
    // two real steps.
    auto then = [&](const char* script) {
      if (!script || !*script) return first;
      return first.empty() ? std::string(script) : first + " then " + script;
    };
    for (auto [w, h] : kFrames) {
      const StillCase::Size* s = Accepted(c, w, h);
      // 1 stands for 16:9 and 2 for 4:3. The values 0, 3 and -1 name neither and must behave
      // alike.
      for (int32_t pref : {0, 1, 2, 3, -1}) {
        // This stays the answer for a frame the format does not accept: unlike a palette still it
        // brings no message, and the plan merely lacks a conversion script.
        std::string expected = first;
        if (s && pref == 1) expected = then(s->script16x9);
        if (s && pref == 2) expected = then(s->script4x3 ? s->script4x3 : s->script16x9);
        // With any other setting only a format with a single script still gets it. At 0, a 720 x
        // 480 frame for NTSC DV gives deinterlaceeven then dvvidstill, while 1920 x 1080 for HDTV
        // 1080i gives deinterlaceeven alone.
        if (s && pref != 1 && pref != 2 && !s->script4x3) expected = then(s->script16x9);
        EXPECT_EQ(Describe(formats::PlanCapturedStill(c.format, w, h, pref)), expected)
            << c.format << " from " << w << " x " << h << ", hdsgpref " << pref;
      }
    }
  }
}

TEST(FormatChoice, CapturedStillEdgeCases) {
  struct Case {
    const char* format;
    // Sizes are plain integers here, not the text ending in .0 that a palette still takes.
    int32_t w, h, pref;
    const char* expected;
  };
  // These answers are written out in full, not derived from StillCases, so they do not depend on
  // the shared table or on the expectation logic of the test above.
  const Case cases[] = {
      // The same 960 x 720 frame: taken as it is for HDTV 720P, de-interlaced for DVCPRO.
      {"1280 x 720 HDTV 720P", 960, 720, 1, "hd3vidstill"},
      {"1280 x 720 HDTV 720P", 960, 720, 2, "hd3sdvidstill"},
      {"960 x 720 DVCPRO HD 720p", 960, 720, 1, "deinterlaceeven then hd1nspvidstill"},
      {"960 x 720 DVCPRO HD 720p", 960, 720, 2, "deinterlaceeven then hd1nspsdvidstill"},
      // Letter case is ignored for the de-interlace test as for the selection.
      {"1280 X 720 hdtv 720p", 1280, 720, 1, "hd1vidstill"},
      {"1280 x 720 HDTV 720P", 1920, 1080, 1, ""},
      // A popup refilled for an earlier source: the still is only de-interlaced.
      {"720 x 486 NTSC D1", 720, 480, 1, "deinterlaceeven"},
      // An empty popup, or any other text, is de-interlaced and nothing more.
      {"", 720, 480, 1, "deinterlaceeven"},
      {"Square Pixel", 720, 486, 1, "deinterlaceeven"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(formats::PlanCapturedStill(c.format, c.w, c.h, c.pref)), c.expected)
        << c.format << " from " << c.w << " x " << c.h << ", hdsgpref " << c.pref;
}

}  // namespace
