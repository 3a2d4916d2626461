// The production save from the palette: the entry's ways out, the Save Production File window
// and the replace prompt, against the real palette and a recording engine.
#include "save/production_save.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/vxm_module.h"
#include "palette/palette_fixture.h"
#include "platform/qt_access.h"
#include "save/ftp_delivery.h"
#include "save/production_files.h"
#include "save/quick_save.h"
#include "save/replace_file_window.h"
#include "save/savewindow.h"

namespace {

using testing_palette::Log;

class ProductionSaveTest : public testing_palette::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_TRUE(tmp_.isValid());
    palette::Entries().saveProductionFile = [](class mainwindow& p) {
      save::StartProductionSave(p);
    };
    rt_.messages.onShow = [this](const platform::MessageBoxRequest& m) {
      recorder_.Message(m.text);
    };
    VXMModule::docloc.clear();
    Document("promo.psd", "/docs/", "3");
    recorder_.answers["chkopndoc"] = "1";
  }
  void TearDown() override {
    save::Ftp() = {};
    VXMModule::ClearDocumentGlobals();
    PaletteTest::TearDown();
  }

  // The front document as getdocinfo describes it: 720 x 540, square pixels.
  void Document(const std::string& name, const std::string& folder, const std::string& channels) {
    recorder_.answers["getdocinfo"] =
        "720.0,540.0,72.0,RGB," + name + "," + folder + name + "," + channels + ",1.0";
  }
  void NeverSaved() { recorder_.answers["getdocinfo"] = ",,,,,,,"; }
  std::string Folder() const { return tmp_.path().toStdString() + "/"; }
  void Touch(const std::string& name) const { std::ofstream(Folder() + name) << "old"; }
  // The log with the temporary folder written as "F/".
  Log Take() {
    Log log = TakeLog();
    for (std::string& line : log)
      for (size_t at; (at = line.find(Folder())) != std::string::npos;)
        line.replace(at, Folder().size(), "F/");
    return log;
  }
  // Presses Production on the palette, as the user would.
  class savewindow* Production() {
    Palette().saveprodfilebutton->Push();
    return ExistingSaveWindow();
  }
  bool MiniSavePressed() { return miniwindow().savebutton->Value(); }

  QTemporaryDir tmp_;
};

TEST_F(ProductionSaveTest, EveryWayOutEndsGreyWithTheMiniButtonReleased) {
  struct Case {
    const char* what;
    int minibutton4;
    bool saved, quick;
    Log expected;
  };
  const Case cases[] = {
      {"never saved",
       0,
       false,
       false,
       {"chkopndoc [grey]", "getdocinfo [busy] <savebutton>", "front vxmp",
        "message [grey] " + std::string(save::kNeverSavedMessage), "front 8BIM"}},
      // Another function on the fourth button: it is not pressed.
      {"never saved, Title button",
       1,
       false,
       false,
       {"chkopndoc [grey]", "getdocinfo [busy]", "front vxmp",
        "message [grey] " + std::string(save::kNeverSavedMessage), "front 8BIM"}},
      {"the window",
       0,
       true,
       false,
       {"chkopndoc [grey]", "getdocinfo [busy] <savebutton>", "front vxmp"}},
      // Quick save: busy to the end, and no process brought forward.
      {"quick save",
       0,
       true,
       true,
       {"chkopndoc [grey]", "getdocinfo [busy] <savebutton>",
        "SavePSD24bitSP [busy] F/promo.psd <savebutton>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheApp().minibutton4 = c.minibutton4;
    TheApp().enablequicksave = c.quick;
    TheApp().defaultsavedir = Folder();
    TheApp().savefiletype = 4;
    TheApp().savefileformat = 4;
    if (c.saved)
      Document("promo.psd", "/docs/", "3");
    else
      NeverSaved();
    rt_.processes.SwitchTo("8BIM");
    Take();
    Production();
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(recorder_.Colour(), " [grey]");
    EXPECT_FALSE(MiniSavePressed());
    EXPECT_EQ(ExistingSaveWindow() && ExistingSaveWindow()->Visible(), c.saved && !c.quick);
    if (ExistingSaveWindow()) ExistingSaveWindow()->Hide();
  }
}

TEST_F(ProductionSaveTest, TheSaveFolderIsFilledOnceFromTheDefaultOrTheDocument) {
  struct Case {
    const char* what;
    std::string defaultsavedir, docloc;
    const char* first;  // docloc after a save of /docs/promo.psd, then of /other/b.psd
  };
  const Case cases[] = {
      {"neither: the document's folder, kept", "", "", "/docs/"},
      {"the default save folder", "/out/", "", "/out/"},
      {"a folder chosen earlier stays", "/out/", "/chosen/", "/chosen/"},
  };
  for (const Case& c : cases) {
    TheApp().defaultsavedir = c.defaultsavedir;
    VXMModule::docloc = c.docloc;
    Document("promo.psd", "/docs/", "3");
    Production();
    Document("b.psd", "/other/", "3");
    Production();
    EXPECT_EQ(VXMModule::docloc, c.first) << c.what;
    EXPECT_EQ(savewindow().savedirectory->Text(), c.first) << c.what;
  }
  // Even a refused document fills it.
  VXMModule::docloc.clear();
  TheApp().defaultsavedir = "/out/";
  NeverSaved();
  Production();
  EXPECT_EQ(VXMModule::docloc, "/out/");
}

TEST_F(ProductionSaveTest, SaveAlphaIsPresetForEachDocument) {
  struct Case {
    const char* channels;
    int autoalpha;
    bool alpha;  // ticked and enabled, else unticked and disabled
  };
  const Case cases[] = {{"4", 0, true}, {"3", 1, true}, {"3", 0, false}, {"4", 1, true}};
  for (const Case& c : cases) {
    TheApp().autoalpha = c.autoalpha;
    Document("promo.psd", "/docs/", c.channels);
    class savewindow& w = *Production();
    // Whatever the user left the box at last time.
    w.savealpha->SetValue(!w.savealpha->Value());
    w.Hide();
    Production();
    EXPECT_EQ(w.savealpha->Value(), c.alpha) << c.channels << c.autoalpha;
    EXPECT_EQ(w.savealpha->Enabled(), c.alpha);
    EXPECT_EQ(w.SeparateFiles->Enabled(), c.alpha);
    w.Hide();
  }
}

TEST_F(ProductionSaveTest, TheWindowOpensWithTheDefaultsOnceAndKeepsTheUsersChoices) {
  TheApp().savefiletype = 4;
  TheApp().savefileformat = 3;
  TheApp().defaultsepfiles = 1;
  TheApp().autoalpha = 1;
  class savewindow& w = *Production();
  EXPECT_EQ(w.Title(), "Save Production File");
  EXPECT_EQ(w.Width(), 398);
  EXPECT_EQ(w.Height(), 268);
  EXPECT_EQ(w.GetFrame(), platform::Window::Frame::MovableModal);
  EXPECT_EQ(w.prodfiletype->Text(), "PSD");
  EXPECT_EQ(w.prodfileformat->Text(), "DVCPRO HD");
  EXPECT_TRUE(w.SeparateFiles->Value());
  EXPECT_EQ(w.TabPanel1->Value(), 0);
  EXPECT_EQ(w.prodfilename->Text(), "promo");
  EXPECT_EQ(w.prodfilename->SelLength(), 5);
  EXPECT_FALSE(w.ChasingArrows1->Visible());

  // The user's choices, then Cancel: the host comes back and the window hides.
  w.prodfiletype->SetListIndex(1);
  w.SeparateFiles->SetValue(false);
  w.TabPanel1->SetValue(1);
  w.statuslabel->SetText("Sent.");
  rt_.processes.SwitchTo("vxmp");
  w.cancelprodfilebutton->Push();
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
  EXPECT_EQ(w.statuslabel->Text(), "");

  // New defaults do not reach the window again; the name is the new document's.
  TheApp().savefiletype = 0;
  TheApp().defaultsepfiles = 0;
  Document("Logo.Tif", "/docs/", "3");
  EXPECT_EQ(Production(), &w);
  EXPECT_EQ(w.prodfiletype->Text(), "TIFF");
  EXPECT_FALSE(w.SeparateFiles->Value());
  EXPECT_EQ(w.TabPanel1->Value(), 1);
  EXPECT_EQ(w.prodfilename->Text(), "Logo");
}

TEST_F(ProductionSaveTest, ATypedNameIsKeptUntilTheNextSave) {
  class savewindow& w = *Production();
  w.prodfilename->SetText("lower third");
  // Activation (the window back in front after a message or the folder chooser) keeps it.
  rt_.files.answers.push_back(Folder());
  w.PushButton3->Push();
  w.Event_Activate();
  EXPECT_EQ(w.prodfilename->Text(), "lower third");
  EXPECT_EQ(VXMModule::docloc, Folder());
  EXPECT_EQ(w.savedirectory->Text(), save::FolderText(Folder()));
  // A cancelled chooser changes nothing.
  w.PushButton3->Push();
  EXPECT_EQ(VXMModule::docloc, Folder());
  w.Hide();
  Production();
  EXPECT_EQ(w.prodfilename->Text(), "promo");
}

TEST_F(ProductionSaveTest, TheFolderChooserStartsAtTheSaveFolder) {
  class savewindow& w = *Production();
  std::filesystem::create_directory(Folder() + "sub");
  VXMModule::docloc = Folder() + "sub/";
  rt_.files.answers.push_back(Folder());
  w.PushButton3->Push();
  EXPECT_EQ(rt_.files.asked.back().folder, Folder() + "sub/");
  EXPECT_EQ(rt_.files.asked.back().prompt, "Choose the folder to save production files in");
  // A save folder that has gone since: the folder chosen last.
  VXMModule::docloc = Folder() + "gone/";
  w.PushButton3->Push();
  EXPECT_EQ(rt_.files.asked.back().folder, Folder());
}

TEST_F(ProductionSaveTest, SaveNeedsANameAndSeparateFilesFollowsSaveAlpha) {
  TheApp().autoalpha = 1;
  class savewindow& w = *Production();
  EXPECT_TRUE(w.saveprodfilebutton->Enabled());
  w.prodfilename->SetText("");
  EXPECT_FALSE(w.saveprodfilebutton->Enabled());
  w.prodfilename->SetText("a");
  EXPECT_TRUE(w.saveprodfilebutton->Enabled());

  w.SeparateFiles->SetValue(true);
  w.savealpha->SetValue(false);
  EXPECT_FALSE(w.SeparateFiles->Enabled());
  EXPECT_TRUE(w.SeparateFiles->Value());
  w.savealpha->SetValue(true);
  EXPECT_TRUE(w.SeparateFiles->Enabled());
  EXPECT_TRUE(w.SeparateFiles->Value());
}

// The names of the controls that Tab stops at, from the file name round to it again.
std::vector<std::string> TabStops(const platform::Control& first) {
  std::vector<std::string> stops;
  QWidget* const start = platform::qt::WidgetOf(first);
  QWidget* const top = start->window();
  QWidget* w = start;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(top))
      if (const platform::Control* c = platform::qt::ControlOf(w)) stops.push_back(c->Name());
    w = w->nextInFocusChain();
  } while (w != start && stops.size() < 50);
  return stops;
}

TEST_F(ProductionSaveTest, TabGoesDownTheWindowInReadingOrder) {
  TheApp().autoalpha = 1;
  class savewindow& w = *Production();
  w.savealpha->SetValue(true);
  EXPECT_EQ(TabStops(*w.prodfilename),
            (std::vector<std::string>{"prodfilename", "prodfiletype", "prodfileformat",
                                      "savedirectory", "PushButton3", "savealpha", "SeparateFiles",
                                      "cancelprodfilebutton", "saveprodfilebutton"}));
}

// A server's error is read whole on the status line, however long: the window makes room for
// it below the line, and gives it back when the line is emptied for the next upload.
TEST_F(ProductionSaveTest, TheStatusLineShowsItsWholeText) {
  class savewindow& w = *Production();
  w.TabPanel1->SetValue(1);
  auto* label = qobject_cast<QLabel*>(platform::qt::WidgetOf(*w.statuslabel));
  ASSERT_NE(label, nullptr);
  const int height = w.Height();
  for (const char* text :
       {"Could not connect to the server 127.0.0.1:2181.",
        "The server ftp.longbroadcastserver.example:21 could not be found.",
        "The server ftp.long-broadcast-server-of-the-northern-region.example.com:21 could not be "
        "found.",
        "The file \"promo_final_v2.tga\" was sent whole, but the server did not let it take its "
        "name. The server said: 553 Could not rename the file: the name is already taken by "
        "another transfer."}) {
    w.statuslabel->SetText(text);
    EXPECT_EQ(w.statuslabel->Text(), text);
    EXPECT_LE(label->sizeHint().height(), label->height()) << text;
    EXPECT_LE(label->sizeHint().width(), label->width()) << text;
    const QRect line = label->geometry();
    EXPECT_TRUE(platform::qt::WidgetOf(*w.TabPanel1)->geometry().contains(line)) << text;
    for (const platform::Control* c : std::initializer_list<const platform::Control*>{
             w.BevelButton1, w.savealpha, w.SeparateFiles, w.saveprodfilebutton,
             w.cancelprodfilebutton}) {
      const QRect other = platform::qt::WidgetOf(*c)->geometry();
      EXPECT_FALSE(other.intersects(line)) << c->Name() << ": " << text;
      EXPECT_LE(other.bottom(), w.Height()) << c->Name() << ": " << text;
    }
  }
  EXPECT_GT(w.Height(), height);
  w.statuslabel->SetText("");
  EXPECT_EQ(w.Height(), height);
  EXPECT_EQ(w.saveprodfilebutton->Top(), 234);
}

TEST_F(ProductionSaveTest, SavingAnExistingFileAsksTheReplacePrompt) {
  VXMModule::docloc = Folder();
  Touch("promo.tga");
  struct Case {
    const char* answer;  // "" for Return, the default button
    Log expected;
  };
  const Case cases[] = {
      {"Cancel", {"front 8BIM"}},
      {"Replace", {"SaveTarga24bitD1 [grey] F/promo.tga,1.0", "front 8BIM"}},
      {"", {"SaveTarga24bitD1 [grey] F/promo.tga,1.0", "front 8BIM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    class savewindow& w = *Production();
    Take();
    if (*c.answer) rt_.modals.answers.push_back(c.answer);
    TheApp().replacefile = true;
    w.saveprodfilebutton->Push();
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(rt_.modals.shown.back(), "ReplaceFileWindow");
    EXPECT_FALSE(TheApp().replacefile);
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(rt_.processes.Front(), "8BIM");
  }
  // One prompt, hidden between uses, with its question and its two buttons.
  class ReplaceFileWindow& prompt = ReplaceFileWindow();
  EXPECT_EQ(rt_.modals.shown.size(), 3u);
  EXPECT_FALSE(prompt.Visible());
  EXPECT_EQ(prompt.Width(), 331);
  EXPECT_EQ(prompt.Height(), 109);
  EXPECT_EQ(prompt.StaticText1->Text(), "Do you want to replace the existing file?");
  EXPECT_TRUE(prompt.ReplaceProdFile->Default());
  EXPECT_TRUE(prompt.cancel->Cancel());  // Esc answers Cancel
  EXPECT_FALSE(prompt.ReplaceProdFile->Cancel());
  EXPECT_NE(prompt.StopIcon->Backdrop(), nullptr);
}

TEST_F(ProductionSaveTest, AnExportThatWritesNothingKeepsTheWindowOpen) {
  VXMModule::docloc = Folder();
  Document("promo.psd", "/docs/", "4");
  class savewindow& w = *Production();
  w.prodfileformat->SetListIndex(3);  // DVCPRO HD: the document does not fit
  w.SeparateFiles->SetValue(true);
  Take();
  rt_.processes.SwitchTo("vxmp");
  w.saveprodfilebutton->Push();
  EXPECT_EQ(Take(), (Log{"mksepalpha [grey]",
                         "message [grey] Your image is not the correct size to be saved as a "
                         "DVCPRO HD file.",
                         "clssepalpha [grey]"}));
  EXPECT_TRUE(w.Visible());

  // An error of the host's save: shown, the separate alpha document closed, the window kept;
  // the pair is said to be as it was.
  w.prodfileformat->SetListIndex(4);
  recorder_.failing = "SaveTarga24bitSP";
  w.saveprodfilebutton->Push();
  EXPECT_EQ(Take(), (Log{"mksepalpha [grey]", "SaveTarga24bitSP [grey] F/promo_alpha.tga",
                         "clssepalpha [grey]",
                         "message [grey] The disk is full.  Neither \"F/promo_alpha.tga\" nor "
                         "\"F/promo.tga\" was changed."}));
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
}

TEST_F(ProductionSaveTest, NothingStartsASecondSaveWhileOneRuns) {
  // The size message of a quick save is up when the user presses Production and the S shortcut.
  TheApp().enablequicksave = 1;
  TheApp().defaultsavedir = Folder();
  TheApp().savefileformat = 3;
  TheApp().shortcutkeys = 1;
  int nested = 0;
  rt_.messages.onShow = [&](const platform::MessageBoxRequest& m) {
    recorder_.Message(m.text);
    if (nested++) return;
    Palette().SaveProductionFile();
    save::StartProductionSave(Palette());
  };
  Production();
  EXPECT_EQ(Take(), (Log{"chkopndoc [grey]", "getdocinfo [busy] <savebutton>",
                         "message [busy] Your image is not the correct size to be saved as a "
                         "DVCPRO HD file."}));
  EXPECT_EQ(recorder_.Colour(), " [grey]");
}

TEST_F(ProductionSaveTest, TheFtpTabWaitsForTheFtpPart) {
  class savewindow& w = *Production();
  w.TabPanel1->SetValue(1);
  EXPECT_EQ(w.ftpmenu->ListCount(), 0);
  w.saveprodfilebutton->Push();
  EXPECT_EQ(rt_.messages.Texts(), std::vector<std::string>{save::kNoFtpMessage});
  EXPECT_TRUE(w.Visible());

  // With the FTP part: the favourites filled, the default loaded, the favourite checked.
  Log ftp;
  bool uploading = false;
  save::FtpDelivery& d = save::Ftp();
  d.fillFavourites = [&](platform::PopupMenu& menu) {
    ftp.push_back("fill");
    menu.DeleteAllRows();
    menu.AddRow("Station");
    menu.AddRow("Archive");
    menu.SetListIndex(1);
  };
  d.loadFavourite = [&](const std::string& name) { ftp.push_back("load " + name); };
  d.saveFTP = [&](class savewindow&) { ftp.push_back("send"); };
  d.uploading = [&] { return uploading; };
  w.Hide();
  Production();
  EXPECT_EQ(ftp, (Log{"fill", "load Archive"}));
  w.ftpmenu->SetListIndex(-1);
  w.saveprodfilebutton->Push();
  EXPECT_EQ(rt_.messages.Texts().back(), save::kNoFavouriteMessage);
  w.ftpmenu->SetListIndex(0);
  w.saveprodfilebutton->Push();
  EXPECT_EQ(ftp, (Log{"fill", "load Archive", "load Station", "send"}));

  // While the upload runs, activation leaves the favourites alone and Save stays disabled.
  uploading = true;
  ftp.clear();
  w.saveprodfilebutton->SetEnabled(false);
  w.Event_Activate();
  w.prodfilename->SetText("again");
  w.ftpmenu->SetListIndex(1);
  EXPECT_EQ(ftp, Log{});
  EXPECT_FALSE(w.saveprodfilebutton->Enabled());
}

}  // namespace
