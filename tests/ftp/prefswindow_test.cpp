// The Advanced Preferences window against the test services: what it shows, what each control
// stores, the favourites editor, and "Done" with its checks and its two files.
#include "ftp/prefswindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/config_folder.h"
#include "app/menu_bar.h"
#include "app/prefs_file.h"
#include "ftp/favourites.h"
#include "palette/entry_points.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "platform/file_items.h"
#include "platform/test_services.h"
#include "save/ftp_delivery.h"
#include "shell/startup.h"

namespace {

using Texts = std::vector<std::string>;

// Runs each test in its own ConfigFolderTest set-up with faked services, and drives the window
// through its controls the way a user would. A function named PrefsWindow shares the class's name
// and hides it, so the type has to be written "class PrefsWindow" throughout.
class PrefsWindowTest : public ConfigFolderTest {
 protected:
  // The image host "8BIM" starts in front, so a test can see "vxmp" come forward when the window
  // opens and the host return after Done.
  void SetUp() override {
    ConfigFolderTest::SetUp();
    rt_.processes.SwitchTo("8BIM");
  }
  // Clears the state that outlives a test: windows, the palette's entry points, the FTP hooks and
  // the menu. Windows go first, closed and then destroyed, while the fake services in rt_ still
  // exist; the base class's clean-up comes last.
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
    palette::Entries() = {};
    save::Ftp() = {};
    ReleaseMenu();
    ConfigFolderTest::TearDown();
  }
  class PrefsWindow& Open() {
    return PrefsWindow();
  }
  // Pushes the real button, so its checks run too. Done can refuse and leave the window open,
  // which is why callers look at IsOpen() or Messages() afterwards.
  void Done(class PrefsWindow& w) { w.PushButton1->Push(); }
  bool IsOpen() const { return ExistingPrefsWindow() != nullptr; }
  static Texts Rows(const platform::PopupMenu& p) {
    Texts rows;
    for (int i = 0; i < p.ListCount(); ++i) rows.push_back(p.List(i));
    return rows;
  }
  // Column 0 of a row is the favourite's name; the password is in column 4.
  static Texts Names(const platform::ListBox& l) {
    Texts names;
    for (int r = 0; r < l.ListCount(); ++r) names.push_back(l.Cell(r, 0));
    return names;
  }
  static void Fill(class PrefsWindow& w, const ftp::Favourite& f) {
    w.favoritename->SetText(f.name);
    w.ServerEditField->SetText(f.server);
    w.ServerPathEditField->SetText(f.path);
    w.LoginIDEditField->SetText(f.login);
    w.PasswordEditField->SetText(f.password);
  }
  // The push may be refused. Nothing is reported here, so a caller that expects a refusal has to
  // read Messages().
  static void Add(class PrefsWindow& w, const ftp::Favourite& f) {
    Fill(w, f);
    w.BevelButton1->Push();
  }
  // Hands over the messages shown since the last call and forgets them. A second call that returns
  // an empty list therefore proves that nothing more was said in between.
  Texts Messages() {
    Texts t = rt_.messages.Texts();
    rt_.messages.shown.clear();
    return t;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the windows live and die
  // while the fakes are in place.
  platform::FakeRuntime rt_;
};

// The default is "studio" while the favourite is "Studio": tests that read this file also check
// that the default is matched without regard to letter case.
const ftp::FavouritesFile kStored{"studio",
                                  {{"Studio", "ftp.example.com", "/in", "promo", "s3cret!"},
                                   {"Backup", "10.0.0.7", "/", "anon", ""}}};

TEST_F(PrefsWindowTest, TheAdvancedButtonOpensItWithTheSettingsAndTheFavourites) {
  App& a = TheApp();
  a.enablequicksave = 1;
  a.quicksavetype = 1;
  // 5 + 60 + 1 = 66 characters, too long to be shown whole.
  a.defaultsavedir = "/srv/" + std::string(60, 'd') + "/";
  a.savefiletype = 4;
  a.savefileformat = 2;
  a.defaultalpha = 0;
  a.defaultsepfiles = 1;
  a.autoalpha = 1;
  a.minibutton4 = 2;
  a.shortcutkeys = 0;
  a.modkey = 1;
  a.bugbool = 1;
  a.bugx = -4;
  a.bugy = 120;
  a.bugtype = 2;
  a.boxopacity = 0;
  a.gridopacity = 55;
  a.gridr = 10, a.gridg = 20, a.gridb = 30;
  ASSERT_TRUE(ftp::WriteFavouritesFile(kStored, nullptr));
  // Connects the palette's button to this window. TearDown empties the entry points again, so the
  // wiring does not reach the next test.
  shell::WireEntryPoints();

  mainwindow().BevelButton2->Push();  // the palette's Advanced
  class PrefsWindow* w = ExistingPrefsWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Title(), "Advanced Preferences");
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
  EXPECT_EQ(w->TabPanel1->Value(), 0);

  EXPECT_TRUE(w->enablequicksave->Value());
  EXPECT_TRUE(w->quicksaveftp->Value() && w->quicksaveftp->Enabled());
  // Of the 66 characters the last 50 are shown, 49 times "d" and the slash, behind three dots.
  EXPECT_EQ(w->savedirectory->Text(),
            "..." + a.defaultsavedir.substr(a.defaultsavedir.size() - 50));
  EXPECT_EQ(w->prodfiletype->Text(), "PSD");
  EXPECT_EQ(w->prodfileformat->Text(), "PAL D1/DV");
  // The stored choice is shown even where it has no effect: with defaultalpha 0 the box is checked
  // but disabled. The Control modifier below behaves the same while the shortcuts are off.
  EXPECT_TRUE(w->separatefiles->Value());
  EXPECT_FALSE(w->separatefiles->Enabled());
  EXPECT_TRUE(w->autoalpha->Value());
  EXPECT_EQ(w->PopupMenu1->Text(), "Photo-Video");
  EXPECT_TRUE(w->shortcutoff->Value());
  EXPECT_TRUE(w->keymodcontrol->Value());
  EXPECT_FALSE(w->keymodcontrol->Enabled());
  EXPECT_TRUE(w->drawbug->Value());
  EXPECT_EQ(w->bugx->Text(), "-4");
  EXPECT_EQ(w->bugy->Text(), "120");
  EXPECT_TRUE(w->bugasboth->Value());
  // The stored 0 is out of range and is displayed as 100. The display must not write back, which
  // the last lines of this test check.
  EXPECT_EQ(w->boxopac->Text(), "100");
  EXPECT_EQ(w->gridopac->Text(), "55");
  EXPECT_EQ(w->gridcolor.g, 20);

  EXPECT_EQ(Names(*w->ListBox1), (Texts{"Studio", "Backup"}));
  EXPECT_EQ(w->ListBox1->Cell(0, 4), "s3cret!");
  EXPECT_EQ(Rows(*w->defaultftp), (Texts{"Studio", "Backup"}));
  EXPECT_EQ(w->defaultftp->Text(), "Studio");
  EXPECT_EQ(w->modrow, -1);
  // Showing the settings changed none of them.
  EXPECT_EQ(a.boxopacity, 0);
  EXPECT_EQ(a.shortcutkeys, 0);
}

// Each value lies outside what its controls can show. The popups then select nothing (-1), the
// radio groups keep the choice of the layout, and the modifier group has none chosen.
TEST_F(PrefsWindowTest, DamagedSettingsShowTheLayoutAndAreKept) {
  App& a = TheApp();
  a.quicksavetype = 5;
  a.savefiletype = 9;
  a.minibutton4 = 7;
  a.bugtype = 3;
  a.modkey = 4;
  a.shortcutkeys = 2;
  class PrefsWindow& w = Open();
  EXPECT_TRUE(w.quicksavelocal->Value());
  EXPECT_EQ(w.prodfiletype->ListIndex(), -1);
  EXPECT_EQ(w.PopupMenu1->ListIndex(), -1);
  EXPECT_TRUE(w.bugasgrid->Value());
  EXPECT_TRUE(w.shortcuton->Value());
  EXPECT_FALSE(w.keymodcommand->Value() || w.keymodcontrol->Value() || w.keymodshift->Value());
  // Activating the window again must not store what the controls show either; otherwise a visit to
  // the window would overwrite the six values.
  w.Event_Activate();
  EXPECT_EQ(std::vector<int>({a.quicksavetype, a.savefiletype, a.minibutton4, a.bugtype, a.modkey,
                              a.shortcutkeys}),
            std::vector<int>({5, 9, 7, 3, 4, 2}));
}

// No Done is pushed here: each setting is expected in TheApp() right after its control changes.
TEST_F(PrefsWindowTest, ControlsStoreTheirSettingsAtOnce) {
  class PrefsWindow& w = Open();
  App& a = TheApp();
  w.keymodcontrol->SetValue(true);
  w.shortcuton->SetValue(true);
  EXPECT_EQ(a.shortcutkeys, 1);
  EXPECT_TRUE(w.keymodshift->Enabled());
  w.shortcutoff->SetValue(true);  // off keeps the modifier
  EXPECT_EQ(a.shortcutkeys, 0);
  EXPECT_FALSE(w.modifiergroup->Enabled());
  w.shortcuton->SetValue(true);
  // The modifier chosen before the shortcuts were turned off is back in force, because turning
  // them off disabled the group without clearing it.
  EXPECT_EQ(a.modkey, 1);
  EXPECT_TRUE(w.keymodcontrol->Value());

  w.PopupMenu1->SetListIndex(1);
  EXPECT_EQ(a.minibutton4, 1);
  // The change also reaches the palette's small window at once, whose button takes the new
  // caption.
  EXPECT_EQ(miniwindow().savebutton->Caption(), "Title");
  w.autoalpha->SetValue(true);
  EXPECT_EQ(a.autoalpha, 1);

  w.enablequicksave->SetValue(true);
  EXPECT_TRUE(w.quicksaveftp->Enabled());
  w.quicksaveftp->SetValue(true);
  // Turning quick save off disables the choice between local and FTP but forgets neither the
  // control's state nor quicksavetype. The separate files box below follows the same rule when
  // alpha is turned off.
  w.enablequicksave->SetValue(false);
  EXPECT_FALSE(w.quicksaveftp->Enabled());
  EXPECT_TRUE(w.quicksaveftp->Value());
  EXPECT_EQ(a.quicksavetype, 1);
  w.savealpha->SetValue(true);
  w.separatefiles->SetValue(true);
  w.savealpha->SetValue(false);
  EXPECT_FALSE(w.separatefiles->Enabled());
  EXPECT_EQ(a.defaultsepfiles, 1);
  w.prodfileformat->SetListIndex(3);
  EXPECT_EQ(a.savefileformat, 3);

  // The folder: a cancelled dialog changes nothing; the display rule follows the new path.
  const std::string longPath = "/" + std::string(59, 'x') + "/";
  const std::string fifty = "/" + std::string(48, 'y') + "/";
  // The dialogs take these answers in order, and the empty one stands for a cancel. longPath has
  // 61 characters, so its display drops the first 11; fifty has exactly 50, the longest path that
  // is shown whole.
  rt_.files.answers = {"", longPath, fifty};
  w.PushButton3->Push();
  EXPECT_EQ(a.defaultsavedir, "");
  w.PushButton3->Push();
  EXPECT_EQ(a.defaultsavedir, longPath);
  EXPECT_EQ(w.savedirectory->Text(), "..." + longPath.substr(11));
  w.PushButton3->Push();
  EXPECT_EQ(w.savedirectory->Text(), fifty);
  // This button clears the folder, in the setting and in the display.
  w.PushButton2->Push();
  EXPECT_EQ(a.defaultsavedir, "");
  EXPECT_EQ(w.savedirectory->Text(), "");

  w.drawbug->SetValue(true);
  w.bugasbox->SetValue(true);
  EXPECT_EQ(a.bugbool, 1);
  EXPECT_EQ(a.bugtype, 1);
}

// Typed numbers are read as their leading whole number, held within 32 bits.
TEST_F(PrefsWindowTest, TypedNumbersAreTheirLeadingWholeNumber) {
  class PrefsWindow& w = Open();
  struct Case {
    const char* typed;
    int32_t stored;
  };
  for (const Case& c : {Case{"25", 25},
                        {"", 0},
                        {"abc", 0},
                        {"12px", 12},
                        {"3.9", 3},
                        {" -4", -4},
                        {"+7", 7},
                        {"99999999999", INT32_MAX},
                        {"-99999999999", INT32_MIN}}) {
    w.bugx->SetText(c.typed);
    EXPECT_EQ(TheApp().bugx, c.stored) << c.typed;
  }
  // Typing "25" passes through "2", and the setting follows at each change, not just when the
  // field is complete.
  w.bugw->SetText("2");
  EXPECT_EQ(TheApp().bugw, 2);
  w.bugw->SetText("25");
  EXPECT_EQ(TheApp().bugw, 25);
  // The opacity fields take three characters; what Done finds out of 1 to 100 becomes 100.
  struct Opacity {
    const char* typed;
    int32_t typedValue, afterDone;
  };
  for (const Opacity& c :
       {Opacity{"0", 0, 100}, {"-5", -5, 100}, {"9999", 999, 100}, {"x", 0, 100}, {"42", 42, 42}}) {
    // On the first pass this is the window already open as w. Done closes it and
    // DestroyClosedWindows destroys it, so w must not be used from then on.
    class PrefsWindow& v = Open();
    v.gridopac->SetText(c.typed);
    v.boxopac->SetText(c.typed);
    // Before Done the setting holds the number as typed, out of range or not: "9999" is cut to
    // "999" and stored as 999. The repair to 100 comes with Done.
    EXPECT_EQ(TheApp().gridopacity, c.typedValue) << c.typed;
    Done(v);
    EXPECT_FALSE(IsOpen());
    platform::DestroyClosedWindows();
    EXPECT_EQ(TheApp().gridopacity, c.afterDone) << c.typed;
    EXPECT_EQ(TheApp().boxopacity, c.afterDone) << c.typed;
  }
}

TEST_F(PrefsWindowTest, SwatchesPickTheirColourAndACancelKeepsIt) {
  class PrefsWindow& w = Open();
  // One answer for each click below: black for the first swatch, and no colour, a cancelled
  // dialog, for the second.
  rt_.colors.answers = {platform::Color{0, 0, 0}, std::nullopt};
  EXPECT_FALSE(w.Rectangle1->RaiseMouseDown(3, 3));
  EXPECT_EQ(rt_.colors.asked, Texts{"Select a Color"});
  // Black is stored as it was picked; the repair waits for Done.
  EXPECT_EQ(std::vector<int>({TheApp().boxr, TheApp().boxg, TheApp().boxb}),
            std::vector<int>({0, 0, 0}));
  TheApp().gridr = 1, TheApp().gridg = 2, TheApp().gridb = 3;
  w.Rectangle2_Open();
  w.Rectangle2->RaiseMouseDown(0, 0);  // cancelled
  EXPECT_EQ(std::vector<int>({TheApp().gridr, TheApp().gridg, TheApp().gridb}),
            std::vector<int>({1, 2, 3}));
  Done(w);
  EXPECT_EQ(TheApp().boxr, 255);  // pure black is repaired to red
}

TEST_F(PrefsWindowTest, TheFavouritesEditor) {
  ASSERT_TRUE(ftp::WriteFavouritesFile(kStored, nullptr));
  class PrefsWindow& w = Open();

  // A name in use, letter case ignored, and a favourite the file could not hold, are refused.
  Add(w, {"STUDIO", "other.example.com", "/", "", ""});
  EXPECT_EQ(Messages(), Texts{ftp::kNameInUseMessage});
  // In turn: no name, no server, a tab, which separates the fields of a line in the file, and a
  // line end, which separates the favourites.
  for (const ftp::Favourite& bad :
       {ftp::Favourite{"", "h", "/", "", ""}, ftp::Favourite{"New", "", "/", "", ""},
        ftp::Favourite{"New", "h", "/a\tb", "", ""},
        ftp::Favourite{"New", "h", "/", "", "pw\r\n"}}) {
    Add(w, bad);
    // Messages() empties the list, so this counts the one refusal of this pass.
    EXPECT_EQ(Messages().size(), 1u);
  }
  EXPECT_EQ(w.ListBox1->ListCount(), 2);

  Add(w, {"Third", "third.example.com", "/up", "me", "pässwörd"});
  EXPECT_EQ(Names(*w.ListBox1), (Texts{"Studio", "Backup", "Third"}));
  EXPECT_EQ(Rows(*w.defaultftp), (Texts{"Studio", "Backup", "Third"}));
  EXPECT_EQ(w.defaultftp->Text(), "Studio");

  // Click the first row, double-click it: the fields take its five cells.
  w.ListBox1->ClickCell(0, 1);
  EXPECT_EQ(w.modrow, 0);
  w.ListBox1->DoubleClickRow(0);
  EXPECT_EQ(w.PasswordEditField->Text(), "s3cret!");
  EXPECT_EQ(w.ServerPathEditField->Text(), "/in");
  // Delete removes the clicked row, once; the default is gone from the popup but remembered.
  w.BevelButton2->Push();
  w.BevelButton2->Push();
  EXPECT_EQ(Names(*w.ListBox1), (Texts{"Backup", "Third"}));
  EXPECT_EQ(w.defaultftp->ListIndex(), -1);
  EXPECT_EQ(w.default_, "Studio");
  // Enable FTP quick save: Done is refused while no default is chosen.
  w.enablequicksave->SetValue(true);
  w.quicksaveftp->SetValue(true);
  Done(w);
  EXPECT_EQ(Messages(), Texts{ftp::kNoDefaultFavouriteMessage});
  EXPECT_TRUE(IsOpen());
  // Adding the name again makes it the default once more.
  w.BevelButton1->Push();
  EXPECT_EQ(w.defaultftp->Text(), "Studio");
  // Row 1 of the popup is now Third, which becomes the default written to the file.
  w.defaultftp->SetListIndex(1);
  Done(w);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(Messages(), Texts{});
  const auto file = ftp::ReadFavouritesFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->defaultName, "Third");
  ASSERT_EQ(file->favourites.size(), 3u);
  EXPECT_EQ(file->favourites[1].password, "pässwörd");
  EXPECT_EQ(file->favourites[2].password, "s3cret!");
  // The password read back correctly above, yet its plain text must not appear in the file.
  EXPECT_EQ(ReadAll(ftp::FavouritesFilePath()).find("s3cret"), std::string::npos);
}

TEST_F(PrefsWindowTest, DoneChecksQuickSaveThenWritesBothFilesAndBringsTheHostBack) {
  class PrefsWindow& w = Open();
  w.enablequicksave->SetValue(true);
  // With "vxmp" in front, the checks of Front() below tell a refused Done, which leaves it there,
  // from a successful one, which brings the host back.
  rt_.processes.SwitchTo("vxmp");
  Done(w);  // Local without a folder
  EXPECT_EQ(Messages(), Texts{ftp::kNoSaveDirectoryMessage});
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(rt_.processes.Front(), "vxmp");
  // The checks come before any writing, so a refusal leaves neither file behind.
  EXPECT_FALSE(platform::FileExists(ftp::FavouritesFilePath()));
  EXPECT_FALSE(platform::FileExists(UserPrefsPath()));

  rt_.files.answers = {"/srv/out/"};
  w.PushButton3->Push();
  Done(w);  // Local with a folder; no default favourite needed
  EXPECT_EQ(Messages(), Texts{});
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
  // No default and no favourites: the file is the empty first line alone.
  EXPECT_EQ(ReadAll(ftp::FavouritesFilePath()), "\n");
  // A fresh App, so that the values compared come from the file and not from the running settings.
  App saved;
  DecodeUserPrefs(ReadAll(UserPrefsPath()), saved);
  EXPECT_EQ(saved.enablequicksave, 1);
  EXPECT_EQ(saved.defaultsavedir, "/srv/out/");
}

// A favourites file the window cannot take whole, garbage among favourites or a file too large
// to be one: one message as the window opens, the file kept beside as it was, and "Done"
// closes the window at once with the favourites it showed.
TEST_F(PrefsWindowTest, ADamagedFavouritesFileIsSaidOnceKeptBesideAndDoneCloses) {
  const std::string path = ftp::FavouritesFilePath();
  // The fixed seed gives the same bytes in each run. The expected count relies on that, since it
  // takes every line that is not blank to be unreadable as a favourite.
  std::mt19937 random(7);
  std::string garbage;
  for (int i = 0; i < 64 * 1024; ++i) garbage += static_cast<char>(random() % 256);
  // Its lines but the blank ones, which no reader counts.
  int garbageLines = 0;
  // Counts the last line even without a line end, as a search that finds none is held to the size.
  // A "\r" before the line end is not counted as content: "a\n\r\n\nb" has lengths 1, 0, 0 and 1,
  // so two lines count. The test end > start keeps an empty line from looking at the byte before
  // it.
  for (size_t start = 0; start <= garbage.size();) {
    size_t end = std::min(garbage.find('\n', start), garbage.size());
    const size_t length = end - start - (end > start && garbage[end - 1] == '\r');
    garbageLines += length > 0;
    start = end + 1;
  }
  struct Case {
    std::string bytes;
    std::string message;  // its start
    Texts kept;           // the favourites the window shows and Done writes
  };
  const std::string good = ftp::EncodeFavouritesFile(kStored);
  const Case cases[] = {
      {good + garbage + "\n",
       std::to_string(garbageLines) + " lines of your FTP favorites file were not favorites " +
           "and were left out.  The file as it was is kept as \"" + path + " (damaged)\".",
       {"Studio", "Backup"}},
      {good + "just one line\n",
       "1 line of your FTP favorites file was not a favorite and was left out.  The file as it "
       "was is kept as \"" +
           path + " (damaged)\".",
       {"Studio", "Backup"}},
      {good + std::string(4 << 20, 'x'),
       std::string(ftp::kFavouritesNotReadMessage) + "\"" + path +
           "\" is larger than 4 MB, too large to be read.  The file as it was is kept as \"" +
           path + " (damaged)\".",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 40));
    // Removes the copy kept by the previous case, so that the one compared below was made in this
    // pass. On the first pass there is none, which remove accepts.
    std::filesystem::remove(path + " (damaged)");
    WriteAll(path, c.bytes);
    class PrefsWindow& w = Open();
    EXPECT_EQ(Messages(), Texts{c.message});
    EXPECT_EQ(Names(*w.ListBox1), c.kept);
    Done(w);
    EXPECT_EQ(Messages(), Texts{});
    EXPECT_FALSE(IsOpen());
    // The copy must hold the original bytes, although Done has just written a new file under the
    // usual name.
    EXPECT_EQ(ReadAll(path + " (damaged)"), c.bytes);
    std::string problem;
    // Starts at -1, so the 0 expected below must have been set by the reader.
    int leftOut = -1;
    const auto file = ftp::ReadFavouritesFile(&problem, &leftOut);
    ASSERT_TRUE(file);
    EXPECT_EQ(leftOut, 0);
    Texts written;
    for (const ftp::Favourite& f : file->favourites) written.push_back(f.name);
    EXPECT_EQ(written, c.kept);
    // The next opening finds nothing to say.
    Open();
    EXPECT_EQ(Messages(), Texts{});
    // Closes the window so that the next case opens a new one, which reads the next file.
    Done(*ExistingPrefsWindow());
  }
}

TEST_F(PrefsWindowTest, AFavouritesFileThatCannotBeWrittenKeepsTheWindowOpen) {
  ASSERT_TRUE(ftp::WriteFavouritesFile(kStored, nullptr));
  const std::string before = ReadAll(ftp::FavouritesFilePath());
  chmod(ftp::FavouritesFilePath().c_str(), 0400);  // locked by the user
  class PrefsWindow& w = Open();
  Add(w, {"Third", "third.example.com", "/", "", ""});
  Done(w);
  const Texts shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  // A search limited to position 0 tests for a beginning: the message starts with the fixed text,
  // and what follows it is left open.
  EXPECT_EQ(shown[0].rfind(ftp::kFavouritesNotSavedMessage, 0), 0u) << shown[0];
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(w.ListBox1->ListCount(), 3);
  EXPECT_EQ(ReadAll(ftp::FavouritesFilePath()), before);
  // The preferences are not written either when the favourites fail, and the added row stays in
  // the list for another try.
  EXPECT_FALSE(platform::FileExists(UserPrefsPath()));
  // Once the user unlocks it, Done goes through.
  chmod(ftp::FavouritesFilePath().c_str(), 0600);
  Done(w);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(ftp::ReadFavouritesFile()->favourites.size(), 3u);

  // A cause the user cannot mend from here does not keep them in the window: they may leave it
  // with the file as it was, and the other settings are saved.
  const std::string three = ReadAll(ftp::FavouritesFilePath());
  chmod(ftp::FavouritesFilePath().c_str(), 0400);
  class PrefsWindow& again = Open();
  Add(again, {"Fourth", "fourth.example.com", "/", "", ""});
  again.autoalpha->SetValue(true);
  // The same failure kept the window open above, where no answer was queued. This answer picks the
  // button that gives up the favourites, so Done closes the window and still saves the
  // preferences.
  rt_.messages.answers.push_back(ftp::kLeaveWithoutFavouritesButton);
  Done(again);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
  EXPECT_EQ(ReadAll(ftp::FavouritesFilePath()), three);
  App saved;
  DecodeUserPrefs(ReadAll(UserPrefsPath()), saved);
  EXPECT_EQ(saved.autoalpha, 1);
  chmod(ftp::FavouritesFilePath().c_str(), 0600);
}

}  // namespace
