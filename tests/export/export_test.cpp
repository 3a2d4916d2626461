/*
 * Drives VXMModule's export, automatic-alpha and file-name routines against a recording script
 * engine, so no real save script runs. The export tests put a document's size, pixel aspect and
 * channel count into the module's globals as text, call the save, and compare one string that
 * folds together the outcome, the scripts run and the messages shown. The automatic-alpha tests
 * instead prepare the engine's answers, then look at which scripts ran and what docchannels holds.
 * Globals, app settings and the installed engine are shared by the whole process, so the fixture
 * sets them before a test and resets them afterwards.
 */
#include "export/export.h"

#include <gtest/gtest.h>

#include <map>

#include "app/app.h"
#include "app/vxm_module.h"
#include "platform/errors.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "platform/text.h"

namespace {

using VXMModule::ExportOutcome;

// Records every run and answers queries by script number.
class RecordingEngine : public platform::ScriptEngine {
 public:
  std::string RunScript(const platform::ScriptRun& run) override {
    runs.push_back(run);
    // Indexing the map adds an empty string for a script without a prepared answer, so an
    // unprepared query returns "" and does not fail.
    return answers[run.number];
  }
  std::vector<platform::ScriptRun> runs;
  std::map<int32_t, std::string> answers;
};

// Only passed along as text; Describe shortens it to PATH in the expected strings.
const char* const kPath = "/home/ed/out/promo.tga";
const std::string kD1 = "Your image is not the correct size to be saved as a NTSC D1 file.";
const std::string kDV = "Your image is not the correct size to be saved as a NTSC DV file.";
const std::string kPAL = "Your image is not the correct size to be saved as a PAL D1/DV file.";
const std::string kHD = "Your image is not the correct size to be saved as a DVCPRO HD file.";

const char* OutcomeName(ExportOutcome o) {
  switch (o) {
    case ExportOutcome::Written:
      return "written";
    case ExportOutcome::SizeRefused:
      return "refused";
    case ExportOutcome::NoMatch:
      return "no match";
  }
  // Reached only by a value outside the enum; it makes the comparison fail with a visible mark.
  return "?";
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine that was installed before is kept, so that TearDown can put it back before
    // engine_ is destroyed.
    previous_ = platform::SetScriptEngine(&engine_);
    ResetApp();
    Globals("", "", "", "");
  }
  void TearDown() override {
    platform::SetScriptEngine(previous_);
    Globals("", "", "", "");
    ResetApp();
  }

  // Sets the document that the next export sees. The values stay strings, because the tests depend
  // on their exact spelling.
  static void Globals(const std::string& w, const std::string& h, const std::string& par,
                      const std::string& channels) {
    VXMModule::docwidth = w;
    VXMModule::docheight = h;
    VXMModule::docpar = par;
    VXMModule::docchannels = channels;
  }

  // What one export did, as "written 234 PATH|1.0", "refused MESSAGE" or "no match"; every
  // message must be a plain one, shown without bringing any process forward.
  std::string Describe(ExportOutcome outcome) {
    // Folds outcome, runs and messages into one string, so an unexpected second script or a stray
    // message fails the same comparison as a wrong number.
    std::string s = OutcomeName(outcome);
    for (const platform::ScriptRun& run : engine_.runs) {
      s += " " + platform::FormatInt(run.number) + " ";
      for (size_t i = 0; i < run.args.size(); ++i) {
        // Numbers such as the height must also travel as text, which keeps the document's own
        // spelling: 480.0, not 480.
        EXPECT_FALSE(run.args[i].isInteger);
        s += (i ? "|" : "") + (run.args[i].text == kPath ? "PATH" : run.args[i].text);
      }
    }
    for (const platform::MessageBoxRequest& m : rt_.messages.shown) {
      s += " " + m.text;
      EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_TRUE(rt_.processes.broughtForward.empty());
    // Both logs are emptied after reading, so the next call describes its own export alone. The
    // table loops rely on this.
    engine_.runs.clear();
    rt_.messages.shown.clear();
    return s;
  }

  // Runs one export from a described document through the main entry point. The globals stay set
  // afterwards, and a later direct call may use them.
  std::string Export(const std::string& type, const std::string& size, const std::string& w,
                     const std::string& h, const std::string& par, const std::string& channels,
                     bool alpha) {
    Globals(w, h, par, channels);
    return Describe(VXMModule::SaveProductionFile(kPath, type, size, alpha));
  }

  platform::FakeRuntime rt_;
  RecordingEngine engine_;
  platform::ScriptEngine* previous_ = nullptr;
};

// The size and pixel-aspect tests of every export size, the depth rule and the file-type
// dispatch, from the document globals to the one script run or the one message.
TEST_F(ExportTest, ExportSizeAndDocumentChooseOneScriptOrTheSizeMessage) {
  struct Case {
    const char *type, *size, *w, *h, *par, *channels;
    bool alpha;
    std::string expected;
  };
  // Sizes and aspects are matched as text, not as numbers. A width of "720" is refused where
  // "720.0" passes. At 720.0 x 486.0, D1 refuses only the exact text "1.0", so "1.00" and even an
  // empty aspect count as non-square and are passed on unchanged. At 720.0 x 540.0 the aspect must
  // be "1.0", so "0.9" is refused.
  const std::vector<Case> cases = {
      // NTSC D1: 720 x 540 and 648 x 486 square, 720 x 486 non-square, 864 x 486 square.
      {"Targa", "NTSC D1", "720.0", "540.0", "1.0", "3", false, "written 234 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "540.0", "0.9", "3", false, "refused " + kD1},
      {"Targa", "NTSC D1", "648.0", "486.0", "1.0", "3", false, "written 234 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "486.0", "0.9", "3", false, "written 234 PATH|0.9"},
      {"Targa", "NTSC D1", "720.0", "486.0", "1.00", "3", false, "written 234 PATH|1.00"},
      {"Targa", "NTSC D1", "720.0", "486.0", "", "3", false, "written 234 PATH|"},
      {"Targa", "NTSC D1", "720.0", "486.0", "1.0", "3", false, "refused " + kD1},
      {"Targa", "NTSC D1", "864.0", "486.0", "1.0", "3", false, "written 234 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "534.0", "1.0", "3", false, "refused " + kD1},
      {"Targa", "NTSC D1", "720", "540.0", "1.0", "3", false, "refused " + kD1},
      {"Targa", "NTSC D1", "", "", "", "", false, "refused " + kD1},
      // NTSC DV passes the height on as well.
      {"Targa", "NTSC DV", "720.0", "540.0", "1.0", "3", false, "written 229 PATH|540.0|1.0"},
      {"Targa", "NTSC DV", "720.0", "480.0", "0.9", "3", false, "written 229 PATH|480.0|0.9"},
      {"Targa", "NTSC DV", "720.0", "480.0", "1.0", "3", false, "refused " + kDV},
      {"Targa", "NTSC DV", "648.0", "486.0", "1.0", "3", false, "written 229 PATH|486.0|1.0"},
      {"Targa", "ntsc dv", "720.0", "534.0", "1.0", "3", false, "written 229 PATH|534.0|1.0"},
      {"Targa", "NTSC DV", "864.0", "480.0", "1.0", "3", false, "written 229 PATH|480.0|1.0"},
      {"Targa", "NTSC DV", "720.0", "486.0", "0.9", "3", false, "refused " + kDV},
      // PAL D1/DV.
      {"Targa", "PAL D1/DV", "768.0", "576.0", "1.0", "3", false, "written 233 PATH|1.0"},
      {"Targa", "PAL D1/DV", "720.0", "576.0", "1.1", "3", false, "written 233 PATH|1.1"},
      {"Targa", "PAL D1/DV", "1024.0", "576.0", "1.0", "3", false, "written 233 PATH|1.0"},
      {"Targa", "PAL D1/DV", "1024.0", "576.0", "1.5", "3", false, "refused " + kPAL},
      {"Targa", "PAL D1/DV", "720.0", "576.0", "1.0", "3", false, "refused " + kPAL},
      // DVCPRO HD: 720-line documents go to HD1, 1080-line ones to HD2.
      {"Targa", "DVCPRO HD", "1280.0", "720.0", "1.0", "3", false, "written 298 PATH|1.0"},
      {"Targa", "DVCPRO HD", "960.0", "720.0", "1.5", "3", false, "written 298 PATH|1.5"},
      {"Targa", "DVCPRO HD", "1920.0", "1080.0", "1.0", "3", false, "written 299 PATH|1.0"},
      {"Targa", "DVCPRO HD", "1440.0", "1080.0", "1.5", "3", false, "written 299 PATH|1.5"},
      {"Targa", "DVCPRO HD", "1280.0", "720.0", "1.5", "3", false, "refused " + kHD},
      {"Targa", "DVCPRO HD", "1440.0", "1080.0", "1.0", "3", false, "refused " + kHD},
      {"Targa", "DVCPRO HD", "960.0", "720.0", "1.0", "3", false, "refused " + kHD},
      // No Resizing takes any document, even empty globals, with the path alone.
      {"Targa", "No Resizing", "200.0", "120.0", "0.9", "3", false, "written 230 PATH"},
      {"Targa", "no resizing", "", "", "", "", false, "written 230 PATH"},
      // Unknown export sizes do nothing at all.
      {"Targa", "HD", "1280.0", "720.0", "1.0", "3", false, "no match"},
      {"Targa", "", "720.0", "540.0", "1.0", "3", false, "no match"},
      {"Targa", "NTSC D1 ", "720.0", "540.0", "1.0", "3", false, "no match"},
      // Depth: 32 bits only for an alpha request on a four-channel document, never refused.
      {"Targa", "NTSC D1", "720.0", "540.0", "1.0", "4", true, "written 228 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "540.0", "1.0", "3", true, "written 234 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "540.0", "1.0", "5", true, "written 234 PATH|1.0"},
      {"Targa", "NTSC D1", "720.0", "540.0", "1.0", "4", false, "written 234 PATH|1.0"},
      {"Targa", "NTSC DV", "720.0", "480.0", "0.9", "4", true, "written 227 PATH|480.0|0.9"},
      {"Targa", "No Resizing", "", "", "", "4", true, "written 232 PATH"},
      {"Targa", "NTSC D1", "720.0", "486.0", "1.0", "4", true, "refused " + kD1},
      // The file type picks the routine, letter case ignored; anything else does nothing.
      {"targa", "NTSC D1", "720.0", "540.0", "1.0", "3", false, "written 234 PATH|1.0"},
      {"Layered TIFF", "NTSC D1", "720.0", "540.0", "1.0", "3", false, "written 247 PATH|1.0"},
      {"layered tiff", "PAL D1/DV", "720.0", "576.0", "1.1", "4", true, "written 243 PATH|1.1"},
      {"TIFF", "PAL D1/DV", "720.0", "576.0", "1.1", "4", true, "written 236 PATH|1.1"},
      {"PSD", "NTSC D1", "720.0", "486.0", "0.9", "3", false, "written 278 PATH|0.9"},
      {"BMP", "DVCPRO HD", "1440.0", "1080.0", "1.5", "4", true, "written 331 PATH|1.5"},
      {"BMP", "NTSC DV", "720.0", "534.0", "1.0", "3", false, "written 323 PATH|534.0|1.0"},
      {"PICT", "NTSC D1", "1280.0", "720.0", "1.0", "3", false, "refused " + kD1},
      {"JPEG", "NTSC D1", "720.0", "540.0", "1.0", "3", false, "no match"},
      {"JPEG", "NTSC D1", "1280.0", "720.0", "1.0", "3", false, "no match"},
      {"", "No Resizing", "720.0", "540.0", "1.0", "3", false, "no match"},
      {"Targa ", "No Resizing", "720.0", "540.0", "1.0", "3", false, "no match"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Export(c.type, c.size, c.w, c.h, c.par, c.channels, c.alpha), c.expected)
        << c.type << " / " << c.size << " / " << c.w << " x " << c.h << " / " << c.par
        << " / channels " << c.channels << (c.alpha ? " / alpha" : "");
}

// Every file type's twelve scripts, reached through the export entry point and through the
// type's own routine, which does not read its file-type argument.
TEST_F(ExportTest, EveryFileTypeRunsItsOwnTwelveScripts) {
  using Routine =
      ExportOutcome (*)(const std::string&, const std::string&, const std::string&, bool);
  // One file type with its own save routine and the script numbers that both ways in must reach.
  struct Type {
    const char* text;
    Routine routine;
    int numbers[6][2];  // D1, DV, PAL, HD1, HD2, SP; 24-bit then 32-bit
  };
  // The numbers follow no common formula, so they are listed in full: Targa's 32-bit D1 script is
  // 228, below its 24-bit 234, while PICT's is 270 for 24 bits and 274 for 32.
  const Type types[] = {
      {"Targa",
       &VXMModule::SaveTarga,
       {{234, 228}, {229, 227}, {233, 231}, {298, 300}, {299, 301}, {230, 232}}},
      {"TIFF",
       &VXMModule::SaveTiff,
       {{240, 238}, {239, 237}, {242, 236}, {294, 296}, {295, 297}, {241, 235}}},
      {"Layered TIFF",
       &VXMModule::SaveLayeredTiff,
       {{247, 245}, {250, 244}, {249, 243}, {290, 292}, {291, 293}, {246, 248}}},
      {"PICT",
       &VXMModule::SavePict,
       {{270, 274}, {271, 275}, {272, 276}, {306, 308}, {307, 309}, {273, 277}}},
      {"PSD",
       &VXMModule::SavePSD,
       {{278, 282}, {279, 283}, {280, 284}, {302, 304}, {303, 305}, {281, 285}}},
      {"BMP",
       &VXMModule::SaveBMP,
       {{322, 328}, {323, 329}, {326, 332}, {324, 330}, {325, 331}, {327, 333}}},
  };
  struct Doc {
    const char *size, *w, *h, *par, *args;
  };
  // The order must match the first index of numbers. Two rows share the name DVCPRO HD, and the
  // document's height tells them apart: 720.0 leads to HD1 and 1080.0 to HD2. The last row has
  // empty globals, because No Resizing reads no size.
  const Doc docs[6] = {
      {"NTSC D1", "720.0", "486.0", "0.9", "PATH|0.9"},
      {"NTSC DV", "720.0", "480.0", "0.9", "PATH|480.0|0.9"},
      {"PAL D1/DV", "720.0", "576.0", "1.1", "PATH|1.1"},
      {"DVCPRO HD", "960.0", "720.0", "1.5", "PATH|1.5"},
      {"DVCPRO HD", "1920.0", "1080.0", "1.0", "PATH|1.0"},
      {"No Resizing", "", "", "", "PATH"},
  };
  for (const Type& t : types)
    for (int key = 0; key < 6; ++key)
      for (int deep = 0; deep < 2; ++deep) {
        const Doc& d = docs[key];
        const std::string expected =
            "written " + platform::FormatInt(t.numbers[key][deep]) + " " + d.args;
        const std::string what = std::string(t.text) + " " + d.size + " " + d.w + " x " + d.h +
                                 (deep ? " 32-bit" : " 24-bit");
        // Alpha is requested in both passes, so the channel count alone picks the column. TIFF at
        // PAL size with "3" channels gives 242, and with "4" it gives 236.
        EXPECT_EQ(Export(t.text, d.size, d.w, d.h, d.par, deep ? "4" : "3", true), expected)
            << what;
        // Uses the globals left by the Export call above, so the order matters. The entry point
        // would answer "JPEG" with no match; the type's own routine must still run its script.
        EXPECT_EQ(Describe(t.routine(kPath, "JPEG", d.size, true)), expected) << what;
      }
}

// The save must let the engine's exception through unchanged, without turning it into an outcome
// or a message box.
TEST_F(ExportTest, AnErrorOfTheSaveScriptReachesTheCaller) {
  struct Failing : platform::ScriptEngine {
    std::string RunScript(const platform::ScriptRun&) override {
      throw platform::RuntimeError("The disk is full.");
    }
  } failing;
  // Replaces engine_ for this test. TearDown reinstalls previous_, so the pointer to this local
  // object does not stay installed.
  platform::SetScriptEngine(&failing);
  // A document that D1 accepts, so the export gets as far as running a script. A refused size
  // would return before anything could throw.
  Globals("720.0", "540.0", "1.0", "4");
  EXPECT_THROW((void)VXMModule::SaveProductionFile(kPath, "PSD", "NTSC D1", true),
               platform::RuntimeError);
  EXPECT_TRUE(rt_.messages.shown.empty());
}

// Script 213 gives the layer count. Above 1, alphapref 1 runs script 175 and 2 runs 176, while
// other values add no script; then 180 is asked for the document description and docchannels is
// taken from it. With one layer or none, everything stops after 213.
TEST_F(ExportTest, AutomaticAlphaOnlyForSeveralLayersAndAlwaysRefreshesTheChannels) {
  struct Case {
    int32_t alphapref;
    std::string layers;  // the cntlyrs answer
    std::string runs;
    std::string channels;  // docchannels afterwards; it was "3"
  };
  // The last rows fix how the count is read: "2 layers" is 2, " 3" is 3, "-4" is not above 1, and
  // a number too large for 64 bits still counts as several layers.
  const std::vector<Case> cases = {
      {1, "1", "213", "3"},
      {2, "1", "213", "3"},
      {1, "0", "213", "3"},
      {1, "2", "213 175 180", "4"},
      {2, "3", "213 176 180", "4"},
      {0, "2", "213 180", "4"},
      {3, "5", "213 180", "4"},
      // A layer count that is not plainly a number is read by its leading digits, else as 0.
      {1, "", "213", "3"},
      {1, "layers", "213", "3"},
      {1, "-4", "213", "3"},
      {1, "2 layers", "213 175 180", "4"},
      {1, " 3", "213 175 180", "4"},
      {1, "99999999999999999999", "213 175 180", "4"},
  };
  // The channel count is the field before the last, here 4. It differs from the starting "3", so a
  // refresh shows.
  engine_.answers[180] = "720.0,540.0,72.0,RGB,promo.psd,/home/ed/promo.psd,4,1.0";
  for (const Case& c : cases) {
    TheApp().alphapref = c.alphapref;
    engine_.answers[213] = c.layers;
    // Set again for each case, or the "4" from an earlier refresh would remain and hide a missing
    // one.
    VXMModule::docchannels = "3";
    engine_.runs.clear();
    VXMModule::createautoalpha();
    std::string runs;
    for (const platform::ScriptRun& r : engine_.runs) {
      runs += (runs.empty() ? "" : " ") + platform::FormatInt(r.number);
      EXPECT_FALSE(r.parameterised) << "every script runs with an empty list";
    }
    const std::string what =
        "alphapref " + platform::FormatInt(c.alphapref) + ", layers \"" + c.layers + "\"";
    EXPECT_EQ(runs, c.runs) << what;
    EXPECT_EQ(VXMModule::docchannels, c.channels) << what;
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

// The name and the path both contain commas, so fields cannot simply be counted from the front:
// the seventh piece is "/home/a", not the channel count. Counted from the end, "4" is still the
// second piece.
TEST_F(ExportTest, AutomaticAlphaReadsTheChannelsPastCommasInNameAndPath) {
  TheApp().alphapref = 1;
  engine_.answers[213] = "2";
  engine_.answers[180] = "720.0,540.0,72.0,RGB,promo, final.psd,/home/a,b/promo, final.psd,4,1.0";
  VXMModule::docchannels = "3";
  VXMModule::createautoalpha();
  EXPECT_EQ(VXMModule::docchannels, "4");
}

// At most one extension is removed, only at the very end and in any letter case: "card.tga.psd"
// keeps its ".tga". A trailing space or a further suffix protects the name, ".bmp" is not among
// the removed extensions, and ".psd" alone leaves an empty name. Accented letters must come
// through unchanged.
TEST(DropNameExt, OnlyTheLastImageExtensionGoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"logo.psd", "logo"},
      {"clip.tiff", "clip"},
      {"clip.TIF", "clip"},
      {"photo.jpeg", "photo"},
      {"photo.JPG", "photo"},
      {"card.tga.psd", "card.tga"},
      {"still.pict", "still"},
      {"still.PCT", "still"},
      {"anim.gif", "anim"},
      {"bug.PNG", "bug"},
      {"Logo.Psd", "Logo"},
      {"café à l'été.png", "café à l'été"},
      {".psd", ""},
      {"", ""},
      {"notes.txt", "notes.txt"},
      {"clip.bmp", "clip.bmp"},
      {"my.psd.backup", "my.psd.backup"},
      {"logopsd", "logopsd"},
      {"logo.psd ", "logo.psd "},
      {"Übersicht", "Übersicht"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(VXMModule::dropnameext(name), expected) << name;
}

}  // namespace
