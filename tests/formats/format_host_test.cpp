// The format actions against the real image host: the documents they leave behind.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "formats/format_actions.h"
#include "formats/format_choice.h"
#include "host/host_files.h"
#include "host/image_host.h"
#include "palette/entry_points.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"
#include "shell/startup.h"

namespace {

// Puts a fresh ImageHost behind the script engine for the length of one test. SetUp prepares the
// application state and the entry points before it opens the window; TearDown closes the windows
// while the host is still installed, then gives the earlier engine back.
class FormatHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApp();
    App& a = TheApp();
    a.boxopacity = a.gridopacity = 100;
    a.gridr = a.boxr = 255;
    // The earlier engine is kept for TearDown. host_ is a member of the fixture, so leaving it
    // installed would leave the engine pointing at a destroyed object after the test.
    previous_ = platform::SetScriptEngine(&host_);
    host_.SetLogSink([](const std::string&) {});
    rt_.processes.SwitchTo("8BIM");
    palette::Entries() = {};
    shell::WireEntryPoints();
    p_ = &mainwindow();  // its opening turns the "16:9" radio on
  }
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
    palette::Entries() = {};
    ReleaseMenu();
    platform::SetScriptEngine(previous_);
    ResetApp();
  }
  // A format's code is also its row in the list, so 720 x 486 NTSC D1 selects index 14. The text
  // must be a known format, as the lookup result is dereferenced directly.
  void Choose(platform::PopupMenu* popup, const std::string& format) {
    popup->SetListIndex(FindVideoFormat(format)->code);
  }
  // The host describes only a saved document.
  std::string SaveAndDescribeFront() {
    host::Document* doc = host_.Front();
    if (!doc) return "no document";
    EXPECT_TRUE(host::SaveDocumentAs(*doc, tmp_.filePath("new.psd").toStdString()));
    return getdocinfo({});
  }

  platform::FakeRuntime rt_;
  host::ImageHost host_;
  QTemporaryDir tmp_;
  platform::ScriptEngine* previous_ = nullptr;
  // The class keyword is needed because the function mainwindow hides the class of the same name.
  class mainwindow* p_ = nullptr;
};

TEST_F(FormatHostTest, NewImageMakesAFrontDocumentOfTheFormatWithItsSafeGrid) {
  Choose(p_->newimagepop, "720 x 486 NTSC D1");
  p_->newimage->Push();
  ASSERT_EQ(host_.Documents().size(), 1u);
  const std::string description = SaveAndDescribeFront();
  EXPECT_EQ(description.substr(0, 11), "720.0,486.0") << description;
  EXPECT_TRUE(description.ends_with(",0.9")) << description;
  EXPECT_FALSE(host_.Front()->guides.empty());

  // Every format makes its own document, the last one in front.
  for (const VideoFormat& f : VideoFormats()) {
    Choose(p_->newimagepop, f.text);
    p_->newimage->Push();
    ASSERT_NE(host_.Front(), nullptr);
    EXPECT_EQ(host_.Front()->width, f.canvas.width) << f.text;
    EXPECT_EQ(host_.Front()->height, f.canvas.height) << f.text;
    EXPECT_EQ(host_.Front()->pixelAspect == 1.0, f.square) << f.text;
  }
  // One document from the first push plus one for each of the 14 formats.
  EXPECT_EQ(host_.Documents().size(), 15u);
}

TEST_F(FormatHostTest, VideoStillTurnsAnNtscDvFrameIntoASquarePixelDocument) {
  // Saved first, because the still choice works from the size in the host's description, and an
  // unsaved document has none.
  ASSERT_TRUE(host::SaveDocumentAs(host_.NewDocument(720, 480, 0.9),
                                   tmp_.filePath("frame.psd").toStdString()));
  Choose(p_->vidstillformat, "720 x 540 NTSC D1/DV");
  p_->videostill->Push();
  EXPECT_TRUE(rt_.messages.shown.empty());
  ASSERT_EQ(host_.Documents().size(), 1u);
  EXPECT_EQ(host_.Front()->width, 720);
  EXPECT_EQ(host_.Front()->height, 540);
  EXPECT_EQ(host_.Front()->pixelAspect, 1.0);
  // The module keeps the size read before the conversion, so the height is still 480.0 while the
  // document itself is now 540 high.
  EXPECT_EQ(VXMModule::docwidth, "720.0");
  EXPECT_EQ(VXMModule::docheight, "480.0");
}

TEST_F(FormatHostTest, GraphicAndVideoStillWithNoDocumentEndQuietly) {
  Choose(p_->vidstillformat, "720 x 480 NTSC DV");
  p_->prepgraphicbutton->Push();
  p_->videostill->Push();
  EXPECT_TRUE(rt_.messages.shown.empty());
  EXPECT_TRUE(host_.Documents().empty());
  const platform::Color c = p_->BackColor();
  EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{203, 203, 203}));
}

TEST_F(FormatHostTest, GraphicConvertsALayeredDocumentToASquareFormatOnly) {
  host::Document& doc = host_.NewDocument(1000, 800);
  // A second layer makes the document count as several layers, which a non-square format refuses.
  doc.layers.push_back(doc.layers.front());
  doc.layers.back().name = "Title";
  Choose(p_->vidstillformat, "720 x 486 NTSC D1");
  p_->prepgraphicbutton->Push();
  EXPECT_EQ(rt_.messages.Texts(), std::vector<std::string>{formats::kLayeredToNonSquareMessage});
  // The refusal leaves the document as it was, so the same one can serve for the square format
  // below.
  EXPECT_EQ(host_.Front()->width, 1000);

  Choose(p_->vidstillformat, "768 x 576 PAL D1/DV");
  p_->prepgraphicbutton->Push();
  EXPECT_EQ(host_.Front()->width, 768);
  EXPECT_EQ(host_.Front()->height, 576);
  EXPECT_EQ(host_.Front()->layers.size(), 2u);
}

TEST_F(FormatHostTest, CapturedStillIsPrepared) {
  host_.NewDocument(720, 486);  // the grabbed frame as the host places it
  // The callable supplies the source size. 720 x 486 is the one size this format accepts, and it
  // has a single script, so the result does not depend on the safe-grid setting.
  formats::PrepCapturedStill("648 x 486 NTSC D1", [] { return formats::SourceSize{720, 486}; });
  EXPECT_EQ(host_.Front()->width, 648);
  EXPECT_EQ(host_.Front()->height, 486);
  EXPECT_EQ(host_.Front()->pixelAspect, 1.0);
  EXPECT_FALSE(host_.Front()->guides.empty());
}

}  // namespace
