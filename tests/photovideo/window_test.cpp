/*
 * Drives the Photo-Video window through its controls and checks what it shows, what it stores in
 * the App object and which scripts it causes. Settings pass from the App into the window when it
 * is made, and back when BevelButton1 is pushed; the palette's button converts from the live
 * controls. The fixture puts a recorder in place of the script engine once start-up is done, and
 * its documents count decides whether a run without a folder finds anything to convert. The
 * choosers are answered from queues in rt_, so an answer has to be queued before the control that
 * asks for it is operated.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "palette/mainwindow.h"
#include "photovideo/photovideowindow.h"
#include "photovideo/runs.h"
#include "photovideo/runs_recorder.h"
#include "platform/window.h"
#include "shell/app_events.h"
#include "shell/shell_fixture.h"

namespace {

using Log = std::vector<std::string>;

// The program started as start-up leaves it, with the Photo-Video window made by start-up and
// the scripts recorded.
class PhotoVideoWindowTest : public ShellTest {
 protected:
  // The order matters: start-up runs before the recorder takes over, so its query never reaches
  // the recorder's log, and the events are cleared last so that Shown sees just what a test
  // causes.
  void SetUp() override {
    ShellTest::SetUp();
    shell::Event_Open();  // its query answered by the shell's engine
    platform::SetScriptEngine(&recorder_);
    rt_.events.clear();
  }
  // A function and a class share this name, so the type has to be written with "class" in front.
  class photovideowindow& Window() {
    return photovideowindow();
  }
  // A fresh window made from the settings as they stand.
  class photovideowindow& Remade() {
    // Closing alone is not enough: the closed window is destroyed before the getter is asked
    // again. References taken earlier must not be used after this.
    Window().Close();
    platform::DestroyClosedWindows();
    return Window();
  }
  bool Shown(const std::string& cls, platform::RuntimeEvent::Kind kind) const {
    for (const platform::RuntimeEvent& e : rt_.events)
      if (e.kind == kind && e.text == cls) return true;
    return false;
  }

  // Declared before recorder_, whose initialiser calls tree_.Root(); members are initialised in
  // the order of their declaration.
  testing_photovideo::Tree tree_;
  testing_photovideo::RunsRecorder recorder_{tree_.Root()};
};

TEST_F(PhotoVideoWindowTest, StartUpMakesItHiddenWithTheStoredSettings) {
  // Stays false both when the window is missing and when it is visible, so one check covers the
  // two.
  bool listed = false;
  for (platform::Window* w : platform::AllWindows())
    if (w->ClassName() == "photovideowindow") listed = !w->Visible();
  EXPECT_TRUE(listed);

  struct Case {
    int32_t format, par, border, r, g, b, alpha;
    const char *formatRow, *parRow, *borderText;
    bool ticked;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, "D1", "non", "0", false},  // no preferences file
      {6, 1, 12, 10, 20, 30, 1, "HD1080", "square", "12", true},
      {7, 2, 5, 255, 0, 8, 2, "D1", "non", "5", false},  // rows that do not exist, alpha 2
      {-1, -1, 0, 0, 0, 0, -1, "D1", "non", "0", false},
  };
  for (const Case& c : cases) {
    App& app = TheApp();
    // Written before the window is remade, since it takes its rows, border and tick from these
    // values as it is made. A row out of range, such as format 7 or -1, shows the first row, and
    // of the alpha values tried just 1 sets the tick.
    app.p2vformat = c.format, app.p2vpar = c.par, app.p2vborder = c.border;
    app.p2vr = c.r, app.p2vg = c.g, app.p2vb = c.b, app.p2valpha = c.alpha;
    class photovideowindow& w = Remade();
    EXPECT_EQ(w.vidformat->Text(), c.formatRow) << c.format;
    EXPECT_EQ(w.par->Text(), c.parRow) << c.par;
    EXPECT_EQ(w.imgborder->Text(), c.borderText);
    EXPECT_EQ(w.p2valpha->Value(), c.ticked) << c.alpha;
    EXPECT_EQ(w.c, p2v::ColourOf(c.r, c.g, c.b));
    const platform::Color swatch = w.Rectangle1->FillColor();
    EXPECT_EQ(p2v::ColourOf(swatch.r, swatch.g, swatch.b), w.c);
    EXPECT_FALSE(w.runfolder->Value());
    EXPECT_FALSE(w.subfolders->Value());
    EXPECT_EQ(w.sourcefield->Text(), "");
  }
  // Covers the remade windows too, as the events have not been cleared since SetUp.
  EXPECT_FALSE(Shown("photovideowindow", platform::RuntimeEvent::WindowShown));
}

TEST_F(PhotoVideoWindowTest, SaveAsDefaultsStoresTheControlsAndTheColour) {
  class photovideowindow& w = Window();
  w.vidformat->SetListIndex(5);
  w.par->SetListIndex(1);
  w.p2valpha->SetValue(true);
  // Queued for the click on the swatch that follows, which asks the colour picker and takes this
  // as its answer.
  rt_.colors.answers.push_back(platform::Color{10, 20, 30});
  w.Rectangle1->RaiseMouseDown(3, 4);
  const std::pair<const char*, int32_t> borders[] = {{"12", 12}, {"1.5", 2}, {"ab", 0}, {"", 0}};
  for (const auto& [text, stored] : borders) {
    w.imgborder->SetText(text);
    w.BevelButton1->Push();
    const App& app = TheApp();
    EXPECT_EQ(app.p2vborder, stored) << text;
    EXPECT_EQ(w.imgborder->Text(), text);  // the field keeps what was typed
    // Compared as one list of texts, so that a failure prints the six stored values together.
    EXPECT_EQ(
        (Log{std::to_string(app.p2vformat), std::to_string(app.p2vpar), std::to_string(app.p2vr),
             std::to_string(app.p2vg), std::to_string(app.p2vb), std::to_string(app.p2valpha)}),
        (Log{"5", "1", "10", "20", "30", "1"}));
  }
  w.imgborder->SetText("1234");
  EXPECT_EQ(w.imgborder->Text(), "123");  // three characters at most
}

TEST_F(PhotoVideoWindowTest, TheColourPickerStartsFromTheColourAndACancelKeepsIt) {
  class photovideowindow& w = Window();
  // The empty optional is a picker that the user cancels.
  rt_.colors.answers = {platform::Color{255, 0, 8}, std::nullopt};
  EXPECT_FALSE(w.Rectangle1->RaiseMouseDown(1, 1));
  EXPECT_EQ(w.c, p2v::ColourOf(255, 0, 8));
  EXPECT_FALSE(w.Rectangle1->RaiseMouseDown(1, 1));  // cancelled
  EXPECT_EQ(w.c, p2v::ColourOf(255, 0, 8));
  const platform::Color swatch = w.Rectangle1->FillColor();
  EXPECT_EQ((std::vector<int>{swatch.r, swatch.g, swatch.b}), (std::vector<int>{255, 0, 8}));
  EXPECT_EQ(rt_.colors.asked, (Log{"Select a Color", "Select a Color"}));
  ASSERT_EQ(rt_.colors.started.size(), 2u);
  // The second picker opened with the red of the first answer, not with the colour the window was
  // made with.
  EXPECT_EQ(rt_.colors.started[1].r, 255);
}

TEST_F(PhotoVideoWindowTest, FolderFieldsShowFiftyCharactersAtMost) {
  const std::string fifty = "/" + std::string(48, 'a') + "/";             // 50 characters
  const std::string accents = "/" + std::string(47, 'b') + "/\xc3\xa9/";  // 51, é is 2 bytes
  EXPECT_EQ(FolderFieldText(fifty), fifty);
  // The dots come on top of the fifty: 51 characters lose the first one, and the last fifty follow
  // "...".
  EXPECT_EQ(FolderFieldText(fifty + "c"), "..." + fifty.substr(1) + "c");
  // Characters are counted, not bytes: dropping the leading slash leaves 50 characters in 51
  // bytes, and a count by bytes would cut one more.
  EXPECT_EQ(FolderFieldText(accents), "..." + accents.substr(1));

  // A cancelled chooser keeps the field's text but forgets the folder.
  class photovideowindow& w = Window();
  tree_.Make({"photos/", "frames/"});
  rt_.files.answers = {tree_.Path("photos/"), ""};
  w.PushButton3->Push();
  EXPECT_EQ(w.sourcefield->Text(), tree_.Path("photos/"));
  w.PushButton3->Push();
  EXPECT_EQ(w.sourcefield->Text(), tree_.Path("photos/"));
  // The destination is given a folder, so the source forgotten by the cancel is what the run has
  // to complain about, although its field still shows a path.
  rt_.files.answers = {tree_.Path("frames/")};
  w.PushButton4->Push();
  w.runfolder->SetValue(true);
  w.SetVisible(true);
  w.PushButton1->Push();
  EXPECT_EQ(rt_.messages.Texts(), Log{p2v::kNoSourceMessage});
  EXPECT_TRUE(w.Visible());
  EXPECT_TRUE(w.runfolder->Value());
}

TEST_F(PhotoVideoWindowTest, RunAndCancelHideTheWindowAndGiveTheFrontBack) {
  class photovideowindow& w = Window();
  struct Case {
    int documents;
    bool runfolder;
    const char* button;
    bool hides;
  };
  const Case cases[] = {
      {1, false, "PushButton1", true},   // the open document converted
      {0, false, "PushButton1", false},  // no document: the message, the window stays
      {0, true, "PushButton2", true},    // Cancel
  };
  for (const Case& c : cases) {
    recorder_.documents = c.documents;
    rt_.messages.shown.clear();
    // This program is put in front first, so that finding "8BIM" there afterwards can only be the
    // button's doing.
    rt_.processes.SwitchTo("vxmp");
    w.SetVisible(true);
    w.runfolder->SetValue(c.runfolder);
    w.Find<platform::PushButton>(c.button)->Push();
    EXPECT_EQ(w.Visible(), !c.hides) << c.button << c.documents;
    // Cancel with the box ticked must come back unticked; the other rows start unticked and stay
    // so.
    EXPECT_EQ(w.runfolder->Value(), c.runfolder && !c.hides);
    EXPECT_EQ(rt_.processes.Front(), c.hides ? "8BIM" : "vxmp");
    EXPECT_EQ(rt_.messages.Texts().size(), c.hides ? 0u : 1u);
  }
}

TEST_F(PhotoVideoWindowTest, ThePalettesButtonConvertsWithTheSettingsOfTheMoment) {
  // Changed but not saved, then Cancel: the palette's quick conversion still uses them.
  class photovideowindow& w = Window();
  w.vidformat->SetListIndex(5);
  w.imgborder->SetText("7");
  rt_.colors.answers.push_back(platform::Color{1, 2, 3});
  w.Rectangle1->RaiseMouseDown(0, 0);
  w.PushButton2->Push();
  recorder_.documents = 1;
  // Empties the log, so that the next Take holds nothing but the palette button's scripts.
  recorder_.Take();
  rt_.processes.SwitchTo("8BIM");
  mainwindow().PushButton3_Action();
  EXPECT_EQ(recorder_.Take(), (Log{"chkopndoc", "photovideo HD720,non,7,1,2,3,0"}));
  // Row 5 was used for the conversion but never stored: the App still has the format it started
  // with.
  EXPECT_EQ(TheApp().p2vformat, 0);

  // With Option held: the window, this program in front, the palette away; nothing converted.
  rt_.keyboard.Press({platform::key::kOption});
  // Shown first, or the check that the palette goes away would pass without anything having hidden
  // it.
  mainwindow().SetVisible(true);
  mainwindow().PushButton3_Action();
  EXPECT_TRUE(w.Visible());
  EXPECT_FALSE(mainwindow().Visible());
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
  EXPECT_EQ(w.vidformat->Text(), "HD720");  // shown as it was left
  // Not even the query for an open document was sent, though one is still open here.
  EXPECT_TRUE(recorder_.Take().empty());
}

}  // namespace
