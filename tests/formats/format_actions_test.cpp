#include <gtest/gtest.h>

#include "app/app.h"
#include "app/video_formats.h"
#include "app/vxm_module.h"
#include "formats/action_recorder.h"
#include "formats/format_actions.h"
#include "formats/format_choice.h"
#include "formats/palette_stand_in.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/test_services.h"

namespace {

using testing_formats::ActionRecorder;
using Log = std::vector<std::string>;
using testing_formats::MiniStandIn;
using testing_formats::PaletteStandIn;

const char* const kGrid = "0,10,20,30,40,2,255,1,2,80,3,255,4,60";

class FormatActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApp();
    App& a = TheApp();
    a.bugbool = 0, a.bugx = 10, a.bugy = 20, a.bugw = 30, a.bugh = 40, a.bugtype = 2;
    a.boxr = 255, a.boxg = 1, a.boxb = 2, a.boxopacity = 80;
    a.gridr = 3, a.gridg = 255, a.gridb = 4, a.gridopacity = 60;
    VXMModule::docwidth = VXMModule::docheight = VXMModule::docres = "unset";

    palette_ = new PaletteStandIn;
    palette_->Construct();
    mini_ = new MiniStandIn;
    mini_->Construct();
    recorder_.SetPalette(palette_);
    rt_.processes.SwitchTo("8BIM");  // the palette's actions run while the host is in front
    recorder_.log.clear();
    rt_.messages.onShow = [this](const platform::MessageBoxRequest& r) {
      recorder_.Message(r.text);
      buttonAtMessage_ = mini_->newbutton->Value();
    };
  }
  void TearDown() override { ResetApp(); }

  // Bug grid on, and a rectangle that fits no canvas narrower than 800 pixels.
  void BugGridTo800() {
    App& a = TheApp();
    a.bugbool = 1, a.bugx = 700, a.bugw = 100, a.bugy = 0, a.bugh = 10;
  }
  void Choose(platform::PopupMenu* popup, const std::string& format) {
    popup->SetListIndex(FindVideoFormat(format)->code);
  }
  std::string Grid() const { return kGrid; }

  platform::FakeRuntime rt_;
  ActionRecorder recorder_;
  PaletteStandIn* palette_ = nullptr;
  MiniStandIn* mini_ = nullptr;
  bool buttonAtMessage_ = false;
};

const std::string kBugGrid = formats::kBugGridMessage;

TEST_F(FormatActionsTest, FormatPopupsRecordTheCodeAndLeaveHeadingRows) {
  for (platform::PopupMenu* popup : {palette_->newimagepop, palette_->vidstillformat}) {
    int32_t& code = popup == palette_->newimagepop ? TheApp().NewFile : TheApp().VideoStill;
    for (int32_t row = 18; row >= 0; --row) {
      popup->SetListIndex(row);
      const int32_t restsOn = FormatRowFor(row);
      EXPECT_EQ(popup->ListIndex(), restsOn) << popup->Name() << " row " << row;
      EXPECT_EQ(code, restsOn) << popup->Name() << " row " << row;
    }
  }
  // Leaving a heading row changes the selection again from inside the handler; the nested run
  // finds the format row and ends in the same state.
  palette_->newimagepop->SetListIndex(7);
  palette_->newImageChanges = 0;
  palette_->newimagepop->SetListIndex(10);
  EXPECT_EQ(palette_->newImageChanges, 2);
  EXPECT_EQ(palette_->newimagepop->Text(), "720 x 480 NTSC DV");
  EXPECT_EQ(TheApp().NewFile, 12);
  EXPECT_EQ(TheApp().VideoStill, 2);  // each popup has its own setting
}

TEST_F(FormatActionsTest, NewImageRunsTheFormatsScriptWithTheGridSettingsWhileBusy) {
  Choose(palette_->newimagepop, "720 x 486 NTSC D1");
  bool pressedDuringScript = false;
  struct Peek : platform::ScriptEngine {
    ActionRecorder* recorder;
    MiniStandIn* mini;
    bool* pressed;
    std::string RunScript(const platform::ScriptRun& run) override {
      *pressed = mini->newbutton->Value();
      return recorder->RunScript(run);
    }
  } peek;
  peek.recorder = &recorder_, peek.mini = mini_, peek.pressed = &pressedDuringScript;
  platform::ScriptEngine* old = platform::SetScriptEngine(&peek);
  formats::CreateNewFile(*palette_, *mini_);
  platform::SetScriptEngine(old);
  EXPECT_EQ(recorder_.log, (Log{"d1sg [busy] " + Grid()}));
  EXPECT_TRUE(pressedDuringScript);
  EXPECT_FALSE(mini_->newbutton->Value());
  EXPECT_EQ(recorder_.Colour(), " [grey]");

  // Settings changed since take effect at the next run.
  TheApp().gridopacity = 99;
  recorder_.log.clear();
  formats::CreateNewFile(*palette_, *mini_);
  EXPECT_EQ(recorder_.log, (Log{"d1sg [busy] 0,10,20,30,40,2,255,1,2,80,3,255,4,99"}));
}

TEST_F(FormatActionsTest, AScriptErrorPassesOnButLeavesThePaletteGreyAndTheButtonReleased) {
  struct Failing : platform::ScriptEngine {
    std::string RunScript(const platform::ScriptRun&) override {
      throw platform::RuntimeError("The host failed.");
    }
  } failing;
  platform::ScriptEngine* old = platform::SetScriptEngine(&failing);
  auto grey = [this] { return recorder_.Colour() == " [grey]"; };
  EXPECT_THROW(formats::CreateNewFile(*palette_, *mini_), platform::RuntimeError);
  EXPECT_TRUE(grey());
  EXPECT_FALSE(mini_->newbutton->Value());
  EXPECT_THROW(formats::PrepGraphic(*palette_), platform::RuntimeError);
  EXPECT_TRUE(grey());
  EXPECT_THROW(formats::PrepVideoStill(*palette_), platform::RuntimeError);
  EXPECT_TRUE(grey());
  EXPECT_THROW(formats::PrepCapturedStill("", formats::SourceSize{720, 480}, *palette_),
               platform::RuntimeError);
  EXPECT_TRUE(grey());
  platform::SetScriptEngine(old);
}

TEST_F(FormatActionsTest, NewImageForHdFollowsTheRadiosAtTheMomentOfTheAction) {
  Choose(palette_->newimagepop, "960 x 720 DVCPRO HD 720p");
  TheApp().hdsgpref = 1;  // the stored choice plays no part
  palette_->hdsgsd->SetValue(true);
  formats::CreateNewFile(*palette_, *mini_);
  palette_->hdsgreg->SetValue(true);
  formats::CreateNewFile(*palette_, *mini_);
  palette_->hdsgreg->SetValue(false);
  formats::CreateNewFile(*palette_, *mini_);  // neither on: no script, grey all the same
  EXPECT_EQ(recorder_.log, (Log{"hdanspsdsg [busy] " + Grid(), "hdanspsg [busy] " + Grid()}));
  EXPECT_EQ(recorder_.Colour(), " [grey]");
  EXPECT_FALSE(mini_->newbutton->Value());
}

TEST_F(FormatActionsTest, NewImageRefusesABugGridOutsideTheCanvasAfterTurningBusy) {
  BugGridTo800();
  Choose(palette_->newimagepop, "720 x 486 NTSC D1");
  formats::CreateNewFile(*palette_, *mini_);
  EXPECT_EQ(recorder_.log, (Log{"front vxmp", "message [busy] " + kBugGrid, "front 8BIM"}));
  EXPECT_TRUE(buttonAtMessage_);
  EXPECT_FALSE(mini_->newbutton->Value());
  EXPECT_EQ(recorder_.Colour(), " [grey]");

  // The same rectangle fits the wider canvas, up to its very edge.
  recorder_.log.clear();
  TheApp().bugx = 620;
  Choose(palette_->newimagepop, "720 x 540 NTSC D1/DV");
  formats::CreateNewFile(*palette_, *mini_);
  ASSERT_EQ(recorder_.log.size(), 1u);
  EXPECT_EQ(recorder_.log[0].substr(0, 14), "d1spsg [busy] ");
}

TEST_F(FormatActionsTest, GraphicChecksTheBugGridBeforeAnythingElse) {
  BugGridTo800();
  Choose(palette_->vidstillformat, "720 x 480 NTSC DV");
  recorder_.answers["cntlyrs"] = "3";
  formats::PrepGraphic(*palette_);
  // No colour change, no layer query: only the bug-grid message between the front switches.
  EXPECT_EQ(recorder_.log, (Log{"front vxmp", "message [grey] " + kBugGrid, "front 8BIM"}));

  // Under the R shortcut the palette is red already; the refusal sets the grey.
  recorder_.log.clear();
  palette_->SetBackColor(formats::kBusyColour);
  formats::PrepGraphic(*palette_);
  EXPECT_EQ(recorder_.log, (Log{"front vxmp", "message [busy] " + kBugGrid, "front 8BIM"}));
  EXPECT_EQ(recorder_.Colour(), " [grey]");
}

TEST_F(FormatActionsTest, GraphicByLayerCount) {
  const std::string refusal = formats::kLayeredToNonSquareMessage;
  struct Case {
    const char* format;
    const char* layers;
    Log log;
  };
  const std::vector<Case> cases = {
      {"768 x 576 PAL D1/DV", "2", {"cntlyrs [busy]", "graphicpalsp2 [busy] " + Grid()}},
      {"768 x 576 PAL D1/DV", "1", {"cntlyrs [busy]", "graphicpalsp [busy] " + Grid()}},
      {"720 x 480 NTSC DV",
       "2",
       {"cntlyrs [busy]", "front vxmp", "message [busy] " + refusal, "front 8BIM"}},
      {"960 x 720 DVCPRO HD 720p",
       "5",
       {"cntlyrs [busy]", "front vxmp", "message [busy] " + refusal, "front 8BIM"}},
      {"960 x 720 DVCPRO HD 720p", "1", {"cntlyrs [busy]", "graphichd1nsp [busy] " + Grid()}},
      {"1920 x 1080 HDTV 1080i", "2", {"cntlyrs [busy]", "graphichd22 [busy] " + Grid()}},
      // No document open: the host answers no count, and nothing is said about layers.
      {"720 x 480 NTSC DV", "", {"cntlyrs [busy]"}},
      {"768 x 576 PAL D1/DV", "", {"cntlyrs [busy]"}},
  };
  palette_->hdsgreg->SetValue(true);
  for (const Case& c : cases) {
    recorder_.log.clear();
    recorder_.answers["cntlyrs"] = c.layers;
    Choose(palette_->vidstillformat, c.format);
    formats::PrepGraphic(*palette_);
    EXPECT_EQ(recorder_.log, c.log) << c.format << " with " << c.layers << " layers";
    EXPECT_EQ(recorder_.Colour(), " [grey]") << c.format;
  }
  // A popup that names no format, with the bug grid off: the query runs, nothing else.
  recorder_.log.clear();
  recorder_.answers["cntlyrs"] = "1";
  palette_->vidstillformat->SetListIndex(-1);
  formats::PrepGraphic(*palette_);
  EXPECT_EQ(recorder_.log, (Log{"cntlyrs [busy]"}));
}

TEST_F(FormatActionsTest, VideoStillRefusalsComeInOrderAndLeaveTheGlobalsAlone) {
  const std::string notAFrame = formats::kNotAFrameMessage;
  Choose(palette_->vidstillformat, "720 x 486 NTSC D1");
  recorder_.answers["getdocinfo"] = "720.0,486.0,72.0,RGB,a.psd,/x/a.psd,3,0.9";

  BugGridTo800();
  formats::PrepVideoStill(*palette_);
  EXPECT_EQ(recorder_.log, (Log{"front vxmp", "message [grey] " + kBugGrid, "front 8BIM"}));
  TheApp().bugbool = 0;

  for (const char* layers : {"2", "1.0"}) {
    recorder_.log.clear();
    recorder_.answers["cntlyrs"] = layers;
    formats::PrepVideoStill(*palette_);
    EXPECT_EQ(recorder_.log,
              (Log{"cntlyrs [busy]", "front vxmp", "message [busy] " + notAFrame, "front 8BIM"}))
        << layers;
  }
  // No document: quietly back to grey.
  recorder_.log.clear();
  recorder_.answers["cntlyrs"] = "";
  formats::PrepVideoStill(*palette_);
  EXPECT_EQ(recorder_.log, (Log{"cntlyrs [busy]"}));
  EXPECT_EQ(recorder_.Colour(), " [grey]");
  EXPECT_EQ(VXMModule::docwidth, "unset");
  EXPECT_EQ(VXMModule::docheight, "unset");
  EXPECT_EQ(VXMModule::docres, "unset");
}

TEST_F(FormatActionsTest, VideoStillPreparesAFittingFrameOrGivesTheFormatsSizeMessage) {
  recorder_.answers["cntlyrs"] = "1";
  struct Case {
    const char* format;
    const char* description;
    Log tail;  // after cntlyrs and getdocinfo
  };
  const std::vector<Case> cases = {
      {"720 x 540 NTSC D1/DV",
       "720.0,486.0,72.0,RGB,a.psd,/x/a.psd,3,0.9",
       {"d1spvidstill [busy] " + Grid()}},
      {"720 x 540 NTSC D1/DV",
       "720.0,480.0,72.0,RGB,a.psd,/x/a.psd,3,0.9",
       {"dvspvidstill [busy] " + Grid()}},
      {"720 x 540 NTSC D1/DV",
       "720.0,576.0,72.0,RGB,a.psd,/x/a.psd,3,1.1",
       {"front vxmp",
        "message [busy] Your video still is not the correct size to be prepared as a NTSC D1/DV "
        "file.",
        "front 8BIM"}},
      // The pixel aspect is never looked at.
      {"1920 x 1080 HDTV 1080i",
       "1440.0,1080.0,72.0,RGB,a.psd,/x/a.psd,3,1.0",
       {"hd4vidstill [busy] " + Grid()}},
      // A document never saved describes itself as nothing: no size fits.
      {"720 x 486 NTSC D1",
       "",
       {"front vxmp",
        "message [busy] Your video still is not the correct size to be prepared as a NTSC D1 "
        "file.",
        "front 8BIM"}},
  };
  palette_->hdsgreg->SetValue(true);
  for (const Case& c : cases) {
    recorder_.log.clear();
    recorder_.answers["getdocinfo"] = c.description;
    Choose(palette_->vidstillformat, c.format);
    formats::PrepVideoStill(*palette_);
    Log expected{"cntlyrs [busy]", "getdocinfo [busy]"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(recorder_.log, expected) << c.format << " on " << c.description;
    EXPECT_EQ(recorder_.Colour(), " [grey]");
  }
  // The globals hold the description's fields as it writes them.
  recorder_.answers["getdocinfo"] = "720.0,486.0,72.0,RGB,a,b,c.psd,/x/a,b,c.psd,3,0.9";
  formats::PrepVideoStill(*palette_);
  EXPECT_EQ(VXMModule::docwidth, "720.0");
  EXPECT_EQ(VXMModule::docheight, "486.0");
  EXPECT_EQ(VXMModule::docres, "72.0");
}

TEST_F(FormatActionsTest, CapturedStillIsDeinterlacedThenPreparedWithoutFrontSwitches) {
  struct Case {
    const char* format;
    formats::SourceSize source;
    int32_t hdsgpref;
    Log log;
  };
  const std::vector<Case> cases = {
      {"720 x 540 NTSC D1/DV",
       {720, 486},
       0,
       {"deinterlaceeven [busy]", "d1spvidstill [busy] " + Grid()}},
      {"1280 x 720 HDTV 720P", {960, 720}, 2, {"hd3sdvidstill [busy] " + Grid()}},
      {"1920 x 1080 HDTV 1080i",
       {1440, 1080},
       1,
       {"deinterlaceeven [busy]", "hd4vidstill [busy] " + Grid()}},
      {"1920 x 1080 HDTV 1080i", {1440, 1080}, 0, {"deinterlaceeven [busy]"}},
      {"720 x 486 NTSC D1", {720, 480}, 1, {"deinterlaceeven [busy]"}},
      {"", {720, 480}, 1, {"deinterlaceeven [busy]"}},
  };
  for (const Case& c : cases) {
    recorder_.log.clear();
    TheApp().hdsgpref = c.hdsgpref;
    formats::PrepCapturedStill(c.format, c.source, *palette_);
    EXPECT_EQ(recorder_.log, c.log) << c.format << ", hdsgpref " << c.hdsgpref;
    EXPECT_EQ(recorder_.Colour(), " [grey]");
  }
  // A grabber that reports no frame: nothing is prepared.
  recorder_.log.clear();
  formats::PrepCapturedStill("720 x 486 NTSC D1", std::nullopt, *palette_);
  EXPECT_EQ(recorder_.log, Log{});
  EXPECT_EQ(recorder_.Colour(), " [grey]");
}

TEST_F(FormatActionsTest, CapturedStillBugGridRefusalOnlyShowsTheMessage) {
  BugGridTo800();
  palette_->SetBackColor({1, 2, 3});  // whatever it is, it stays
  rt_.processes.SwitchTo("vxmp");     // the capture window is in front
  recorder_.log.clear();
  formats::PrepCapturedStill("720 x 486 NTSC D1", formats::SourceSize{720, 486}, *palette_);
  EXPECT_EQ(recorder_.log, (Log{"message [1,2,3] " + kBugGrid}));
  EXPECT_EQ(recorder_.Colour(), " [1,2,3]");
  EXPECT_EQ(rt_.processes.broughtForward, std::vector<int>{});
}

}  // namespace
