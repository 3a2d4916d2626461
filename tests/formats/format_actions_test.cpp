#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "app/video_formats.h"
#include "app/vxm_module.h"
#include "formats/format_actions.h"
#include "formats/format_choice.h"
#include "palette/busy_indication.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "palette/palette_fixture.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/test_services.h"

namespace {

using testing_palette::Log;
namespace key = platform::key;

const char* const kGrid = "0,10,20,30,40,2,255,1,2,80,3,255,4,60";

// The format actions on the real palette, with the host in front and a grid setting of each
// kind, so that the parameter lists show their order.
class FormatActionsTest : public testing_palette::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    App& a = TheApp();
    a.bugbool = 0, a.bugx = 10, a.bugy = 20, a.bugw = 30, a.bugh = 40, a.bugtype = 2;
    a.boxr = 255, a.boxg = 1, a.boxb = 2, a.boxopacity = 80;
    a.gridr = 3, a.gridg = 255, a.gridb = 4, a.gridopacity = 60;
    VXMModule::docwidth = VXMModule::docheight = VXMModule::docres = "unset";
    p_ = &Palette();
    recorder_.log.clear();
    rt_.messages.onShow = [this](const platform::MessageBoxRequest& r) {
      recorder_.Message(r.text);
      if (miniwindow().newbutton->Value()) recorder_.log.back() += " <newbutton>";
    };
  }

  // Bug grid on, and a rectangle that fits no canvas narrower than 800 pixels.
  void BugGridTo800() {
    App& a = TheApp();
    a.bugbool = 1, a.bugx = 700, a.bugw = 100, a.bugy = 0, a.bugh = 10;
  }
  void Choose(platform::PopupMenu* popup, const std::string& format) {
    popup->SetListIndex(FindVideoFormat(format)->code);
  }
  std::string Grid() const { return kGrid; }
  bool Grey() const { return recorder_.Colour() == " [grey]"; }

  class mainwindow* p_ = nullptr;
};

const std::string kBugGrid = formats::kBugGridMessage;

TEST_F(FormatActionsTest, FormatPopupsRecordTheCodeLeaveHeadingRowsAndNameThePixels) {
  struct Popup {
    platform::PopupMenu* popup;
    int32_t& code;
    platform::StaticText* label;
  };
  const Popup popups[] = {{p_->newimagepop, TheApp().NewFile, p_->pixelmsgtext},
                          {p_->vidstillformat, TheApp().VideoStill, p_->pixelmsgtext2}};
  for (const Popup& u : popups) {
    for (int32_t row = 18; row >= 0; --row) {
      u.popup->SetListIndex(row);
      const int32_t restsOn = FormatRowFor(row);
      const std::string where = u.popup->Name() + " row " + std::to_string(row);
      EXPECT_EQ(u.popup->ListIndex(), restsOn) << where;
      EXPECT_EQ(u.code, restsOn) << where;
      EXPECT_EQ(u.label->Text(), restsOn < 9 ? "Square" : "Non-Square") << where;
    }
  }
  // Leaving a heading row changes the selection again from inside the handler; the nested run
  // finds the format row and ends in the same state. Each popup keeps its own setting.
  p_->newimagepop->SetListIndex(7);
  p_->newimagepop->SetListIndex(10);
  EXPECT_EQ(p_->newimagepop->Text(), "720 x 480 NTSC DV");
  EXPECT_EQ(TheApp().NewFile, 12);
  EXPECT_EQ(p_->pixelmsgtext->Text(), "Non-Square");
  p_->vidstillformat->SetListIndex(0);
  EXPECT_EQ(TheApp().VideoStill, 2);
  EXPECT_EQ(TheApp().NewFile, 12);
}

TEST_F(FormatActionsTest, NewImageRunsTheFormatsScriptWithTheGridSettingsWhileBusy) {
  Choose(p_->newimagepop, "720 x 486 NTSC D1");
  p_->CreateNewFile();
  EXPECT_EQ(TakeLog(), (Log{"d1sg [busy] " + Grid() + " <newbutton>"}));
  EXPECT_FALSE(miniwindow().newbutton->Value());
  EXPECT_TRUE(Grey());

  // Settings changed since take effect at the next run.
  TheApp().gridopacity = 99;
  p_->CreateNewFile();
  EXPECT_EQ(TakeLog(), (Log{"d1sg [busy] 0,10,20,30,40,2,255,1,2,80,3,255,4,99 <newbutton>"}));
}

TEST_F(FormatActionsTest, NewImageForHdFollowsTheRadiosAtTheMomentOfTheAction) {
  Choose(p_->newimagepop, "960 x 720 DVCPRO HD 720p");
  TheApp().hdsgpref = 1;  // the stored choice plays no part
  p_->hdsgsd->SetValue(true);
  p_->CreateNewFile();
  p_->hdsgreg->SetValue(true);
  p_->CreateNewFile();
  p_->hdsgreg->SetValue(false);  // neither on: no script, grey and released all the same
  p_->CreateNewFile();
  EXPECT_EQ(TakeLog(), (Log{"hdanspsdsg [busy] " + Grid() + " <newbutton>",
                            "hdanspsg [busy] " + Grid() + " <newbutton>"}));
  EXPECT_TRUE(Grey());
  EXPECT_FALSE(miniwindow().newbutton->Value());
}

TEST_F(FormatActionsTest, NewImageRefusesABugGridOutsideTheCanvasAfterTurningBusy) {
  BugGridTo800();
  Choose(p_->newimagepop, "720 x 486 NTSC D1");
  p_->CreateNewFile();
  EXPECT_EQ(TakeLog(),
            (Log{"front vxmp", "message [busy] " + kBugGrid + " <newbutton>", "front 8BIM"}));
  EXPECT_FALSE(miniwindow().newbutton->Value());
  EXPECT_TRUE(Grey());

  // The same rectangle fits the wider canvas, up to its very edge.
  TheApp().bugx = 620;
  Choose(p_->newimagepop, "720 x 540 NTSC D1/DV");
  p_->CreateNewFile();
  const Log log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 14), "d1spsg [busy] ");
}

TEST_F(FormatActionsTest, AScriptErrorPassesOnButLeavesThePaletteGreyAndTheButtonReleased) {
  recorder_.answers["cntlyrs"] = "1";
  struct Case {
    const char* failing;
    std::function<void()> action;
  };
  const Case cases[] = {
      {"d1spsg", [this] { p_->CreateNewFile(); }},
      {"cntlyrs", [this] { p_->prepgraphic(); }},
      {"getdocinfo", [this] { p_->PrepVideoStill(); }},
      {"deinterlaceeven",
       [] { formats::PrepCapturedStill("", [] {
              return formats::SourceSize{720, 480};
            }); }},
  };
  for (const Case& c : cases) {
    recorder_.failing = c.failing;
    EXPECT_THROW(c.action(), platform::RuntimeError) << c.failing;
    EXPECT_TRUE(Grey()) << c.failing;
    EXPECT_FALSE(miniwindow().newbutton->Value()) << c.failing;
  }
}

TEST_F(FormatActionsTest, GraphicChecksTheBugGridBeforeAnythingElse) {
  BugGridTo800();
  Choose(p_->vidstillformat, "720 x 480 NTSC DV");
  recorder_.answers["cntlyrs"] = "3";
  p_->prepgraphic();
  // No colour change, no layer query: only the bug-grid message between the front switches.
  EXPECT_EQ(TakeLog(), (Log{"front vxmp", "message [grey] " + kBugGrid, "front 8BIM"}));

  // Under the R shortcut the palette is red already; the refusal sets the grey.
  p_->SetBackColor(palette::kBusyColour);
  p_->prepgraphic();
  EXPECT_EQ(TakeLog(), (Log{"front vxmp", "message [busy] " + kBugGrid, "front 8BIM"}));
  EXPECT_TRUE(Grey());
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
  for (const Case& c : cases) {
    recorder_.answers["cntlyrs"] = c.layers;
    Choose(p_->vidstillformat, c.format);
    p_->prepgraphic();
    EXPECT_EQ(TakeLog(), c.log) << c.format << " with " << c.layers << " layers";
    EXPECT_TRUE(Grey()) << c.format;
  }
  // A popup that names no format, with the bug grid off: the query runs, nothing else.
  recorder_.answers["cntlyrs"] = "1";
  p_->vidstillformat->SetListIndex(-1);
  p_->prepgraphic();
  EXPECT_EQ(TakeLog(), (Log{"cntlyrs [busy]"}));
}

TEST_F(FormatActionsTest, VideoStillRefusalsComeInOrderAndLeaveTheGlobalsAlone) {
  const std::string notAFrame = formats::kNotAFrameMessage;
  Choose(p_->vidstillformat, "720 x 486 NTSC D1");
  recorder_.answers["getdocinfo"] = "720.0,486.0,72.0,RGB,a.psd,/x/a.psd,3,0.9";

  BugGridTo800();
  p_->PrepVideoStill();
  EXPECT_EQ(TakeLog(), (Log{"front vxmp", "message [grey] " + kBugGrid, "front 8BIM"}));
  TheApp().bugbool = 0;

  for (const char* layers : {"2", "1.0"}) {
    recorder_.answers["cntlyrs"] = layers;
    p_->PrepVideoStill();
    EXPECT_EQ(TakeLog(),
              (Log{"cntlyrs [busy]", "front vxmp", "message [busy] " + notAFrame, "front 8BIM"}))
        << layers;
  }
  // No document: quietly back to grey.
  recorder_.answers["cntlyrs"] = "";
  p_->PrepVideoStill();
  EXPECT_EQ(TakeLog(), (Log{"cntlyrs [busy]"}));
  EXPECT_TRUE(Grey());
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
  for (const Case& c : cases) {
    recorder_.answers["getdocinfo"] = c.description;
    Choose(p_->vidstillformat, c.format);
    p_->PrepVideoStill();
    Log expected{"cntlyrs [busy]", "getdocinfo [busy]"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(TakeLog(), expected) << c.format << " on " << c.description;
    EXPECT_TRUE(Grey());
  }
  // The globals hold the description's fields as it writes them.
  recorder_.answers["getdocinfo"] = "720.0,486.0,72.0,RGB,a,b,c.psd,/x/a,b,c.psd,3,0.9";
  p_->PrepVideoStill();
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
    TheApp().hdsgpref = c.hdsgpref;
    formats::PrepCapturedStill(c.format, [&c] { return c.source; });
    EXPECT_EQ(TakeLog(), c.log) << c.format << ", hdsgpref " << c.hdsgpref;
    EXPECT_TRUE(Grey());
  }
  // A grabber that reports no frame: nothing is prepared.
  formats::PrepCapturedStill("720 x 486 NTSC D1", [] { return std::nullopt; });
  EXPECT_EQ(TakeLog(), Log{});
  EXPECT_TRUE(Grey());
}

TEST_F(FormatActionsTest, CapturedStillBugGridRefusalOnlyShowsTheMessage) {
  BugGridTo800();
  p_->SetBackColor({1, 2, 3});     // whatever it is, it stays
  rt_.processes.SwitchTo("vxmp");  // the capture window is in front
  TakeLog();
  bool sourceAsked = false;
  formats::PrepCapturedStill("720 x 486 NTSC D1", [&] {
    sourceAsked = true;
    return formats::SourceSize{720, 486};
  });
  EXPECT_EQ(TakeLog(), (Log{"message [1,2,3] " + kBugGrid}));
  EXPECT_EQ(recorder_.Colour(), " [1,2,3]");
  EXPECT_EQ(rt_.processes.broughtForward, std::vector<int>{});
  EXPECT_FALSE(sourceAsked);
}

// The palette's ways in: its buttons, the mini palette's New button, and the N, R and V
// shortcuts (R in its own busy colour).
TEST_F(FormatActionsTest, ButtonsMiniPaletteAndShortcutsStartTheActions) {
  recorder_.answers["cntlyrs"] = "1";
  recorder_.answers["getdocinfo"] = "720.0,480.0,72.0,RGB,a.psd,/x/a.psd,3,0.9";
  Choose(p_->newimagepop, "720 x 480 NTSC DV");
  Choose(p_->vidstillformat, "720 x 480 NTSC DV Wide");
  const std::string newDoc = "dvsg [busy] " + Grid() + " <newbutton>";
  const Log graphic = {"cntlyrs [busy]", "graphicdvwnsp [busy] " + Grid()};
  const Log still = {"cntlyrs [busy]", "getdocinfo [busy]", "dvwvidstill [busy] " + Grid()};

  p_->newimage->Push();
  EXPECT_EQ(TakeLog(), Log{newDoc});
  miniwindow().newbutton->Push();
  EXPECT_EQ(TakeLog(), Log{newDoc});
  p_->prepgraphicbutton->Push();
  EXPECT_EQ(TakeLog(), graphic);
  p_->videostill->Push();
  EXPECT_EQ(TakeLog(), still);

  TheApp().shortcutkeys = 1;
  for (int k : {key::kN, key::kR, key::kV}) {
    rt_.keyboard.down = {key::kCommand, k};
    Tick();
    rt_.keyboard.ReleaseAll();
    Tick();
  }
  Log expected{newDoc};
  expected.insert(expected.end(), graphic.begin(), graphic.end());
  expected.insert(expected.end(), still.begin(), still.end());
  EXPECT_EQ(TakeLog(), expected);
  EXPECT_TRUE(Grey());
}

}  // namespace
