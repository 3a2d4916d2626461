/*
 * Drives the title list from launch to build through its windows, menus and buttons. Script calls
 * are answered from rec_.answers and recorded in rec_.log, while rt_ supplies the answers to
 * message boxes and file dialogs and keeps the messages shown, so answers have to be queued before
 * the push or menu choice that uses them. Tests that launch from the palette have a fixture with
 * its own palette window; the others open the list or the row editor directly. Rows are compared
 * as text, five values joined by "|".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/runtime.h"
#include "titles/launcher.h"
#include "titles/list_file.h"
#include "titles/pkeditwindow.h"
#include "titles/pkwaitwindow.h"
#include "titles/title_fixture.h"

namespace {

using testing_titles::TitleTest;
using Texts = std::vector<std::string>;

class Palette : public platform::Window {
 public:
  Palette() : Window("mainwindow") {}
};

class TitleLauncher : public TitleTest {
 protected:
  // Answers the three questions the launcher asks, then runs it. An empty `layers` means a
  // document without usable text layers, because the launcher splits it into no names at all.
  void Launch(const std::string& description, const std::string& layers) {
    rec_.answers["chkopndoc"] = "1";
    rec_.answers["getdocinfo"] = description;
    rec_.answers["gettxtlyr"] = layers;
    titles::Plinthwick(*palette_);
  }
  Palette* palette_ = &platform::MakeWindow<Palette>();
};

// Walks the launcher's three refusals in the order of its checks. None may create the list window,
// so each step asks for the existing one.
TEST_F(TitleLauncher, RefusesWithoutADocumentASavedFileOrTextLayers) {
  rec_.answers["chkopndoc"] = "0";
  titles::Plinthwick(*palette_);
  EXPECT_EQ(rec_.log, Texts{"chkopndoc"});
  EXPECT_TRUE(rt_.messages.Texts().empty());
  EXPECT_EQ(ExistingPlinthwickWindow(), nullptr);

  // Width and height are empty here, and the empty width is what the launcher takes for a document
  // never saved. A layer is given so that the other refusal cannot be the cause.
  Launch(",,72.0,RGB,Untitled-1,,3,1.0", "Title");
  EXPECT_EQ(ExistingPlinthwickWindow(), nullptr);
  EXPECT_EQ(VXMModule::docres, "72.0");  // stored before the refusal
  Launch("720.0,540.0,72.0,RGB,a.psd,/d/a.psd,3,1.0", "");
  EXPECT_EQ(ExistingPlinthwickWindow(), nullptr);
  EXPECT_EQ(rt_.messages.Texts(),
            (Texts{"This Photoshop file needs to be saved before Plinthwick can be used.",
                   "This file does not have any text layers, or they are inside a layer set.  "
                   "Plinthwick requires the presence of text layers and they can not be inside a "
                   "layer set."}));
  // The launcher brings its own program forward for the message and gives the front back to
  // Photoshop afterwards.
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
}

TEST_F(TitleLauncher, FillsTheGlobalsTheLayerMenusAndTheAlphaBox) {
  // Name and folder both hold commas, so a plain split at commas would fill the wrong fields. The
  // 4 in the channel place is what ticks the alpha box.
  Launch("1920.0,1080.0,72.0,RGB,Promo, v2.psd,/projects/a,b/Promo, v2.psd,4,1.0",
         "Title,Sub,Name");
  class plinthwickwindow* w = ExistingPlinthwickWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(VXMModule::docname, "Promo, v2.psd");
  EXPECT_EQ(VXMModule::docloc, "/projects/a,b/");
  EXPECT_EQ(w->pksavedirectory->Text(), "/projects/a,b/");
  for (platform::BevelButton* b : w->layerbuttons) {
    EXPECT_EQ(b->ListCount(), 3);
    EXPECT_EQ(b->List(2), "Name");
    EXPECT_EQ(b->Caption(), "Choose...");
  }
  EXPECT_TRUE(w->pksavealpha->Value());
  EXPECT_TRUE(w->templatealpha);
  EXPECT_EQ(rt_.processes.Front(), "vxmp");

  // Another template: new menus, the chosen caption kept, the folder already set kept.
  w->layerbuttons[1]->ChooseRow(1);
  EXPECT_EQ(w->layerbuttons[1]->Caption(), "Sub");
  Launch("720.0,540.0,72.0,RGB,b.psd,/other/b.psd,3,1.0", "Lower");
  EXPECT_EQ(w->layerbuttons[1]->ListCount(), 1);
  EXPECT_EQ(w->layerbuttons[1]->Caption(), "Sub");
  EXPECT_EQ(VXMModule::docloc, "/projects/a,b/");
  EXPECT_FALSE(w->pksavealpha->Value());
}

// The saved choices and the folder are set before the window is first asked for, so its controls
// have to start from them.
TEST_F(TitleTest, SaveOptionsAndTheFolderShown) {
  TheApp().pksavefiletype = 5, TheApp().pksavefileformat = 3, TheApp().defaultsepfiles = 1;
  VXMModule::docloc = "/" + std::string(73, 'f') + "/";  // 75 characters
  class plinthwickwindow& w = plinthwickwindow();
  EXPECT_EQ(w.pkfiletype->Text(), "BMP");
  EXPECT_EQ(w.pkfileformat->Text(), "DVCPRO HD");
  EXPECT_EQ(w.pksavedirectory->Text(), VXMModule::docloc);
  EXPECT_TRUE(w.pksepfiles->Value());
  EXPECT_FALSE(w.pksepfiles->Enabled());
  w.pksavealpha->SetValue(true);
  EXPECT_TRUE(w.pksepfiles->Enabled());
  w.pksavealpha->SetValue(false);
  EXPECT_TRUE(w.pksepfiles->Value());  // greyed out, its tick kept

  w.pkfiletype->SetListIndex(2);
  EXPECT_EQ(TheApp().pksavefiletype, 2);
  rt_.files.answers = {"", "/" + std::string(74, 'g') + "/"};  // cancelled, then 76 characters
  w.PushButton3->Push();
  EXPECT_EQ(w.pksavedirectory->Text(), VXMModule::docloc);
  w.PushButton3->Push();
  EXPECT_EQ(VXMModule::docloc, "/" + std::string(74, 'g') + "/");
  // At 76 characters the window shows "..." and the last 75, so the leading slash drops out, while
  // docloc keeps the whole path.
  EXPECT_EQ(w.pksavedirectory->Text(), "..." + std::string(74, 'g') + "/");
}

// PushButton2 only hides the window, so its rows come back with it; FileClose discards the window,
// and the next one starts empty.
TEST_F(TitleTest, CloseHidesAndKeepsTheRowsFileCloseDiscardsThem) {
  class plinthwickwindow& w = Window();
  w.AppendRows({{"A", "", "", "", ""}});
  TheApp().pkopen = true;
  rt_.processes.SwitchTo("vxmp");
  // Starts true so that the test also fails when no front-process event arrives. Reading the flag
  // inside the observer proves that pkopen is cleared before Photoshop comes forward, not after.
  bool pkopenAtSwitch = true;
  const int id = platform::AddRuntimeObserver([&](const platform::RuntimeEvent& e) {
    if (e.kind == platform::RuntimeEvent::FrontProcessChanged) pkopenAtSwitch = TheApp().pkopen;
  });
  w.PushButton2->Push();
  platform::RemoveRuntimeObserver(id);
  EXPECT_FALSE(pkopenAtSwitch);
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
  EXPECT_EQ(plinthwickwindow().Rows().size(), 1u);

  BringForward(plinthwickwindow());
  TheApp().pkopen = true;
  platform::UpdateMenus();
  for (const char* item : {"FileOpen", "FileAdd", "FileImport", "FileClose", "FileSave"})
    EXPECT_TRUE(TheMenu().Find(item)->Enabled()) << item;
  EXPECT_TRUE(platform::ChooseMenuItem("FileClose"));
  EXPECT_FALSE(TheApp().pkopen);
  // The last check asks plinthwickwindow() anew, because `w` refers to the window that was closed.
  platform::DestroyClosedWindows();
  EXPECT_TRUE(plinthwickwindow().Rows().empty());
}

// Takes the editor through both modes: adding, where it stays open with cleared fields for the
// next row, and editing, where it writes one row and closes.
TEST_F(TitleTest, RowEditorAddsEditsAndRefusesAnEmptyFirstColumn) {
  class plinthwickwindow& w = Window();
  w.layerbuttons[0]->AddRow("Title");
  w.layerbuttons[0]->ChooseRow(0);
  w.pkwaddbutton->Push();
  class pkeditwindow& e = pkeditwindow();
  EXPECT_TRUE(e.Visible());
  EXPECT_EQ(e.ModalTo(), &w);
  EXPECT_EQ(e.labels[0]->Text(), "Title");
  EXPECT_EQ(e.labels[1]->Text(), "Column 2");
  // A single space counts as a value, since only an empty first field is refused.
  for (const char* first : {"One", "Two", " "}) {
    e.fields[0]->SetText(first);
    e.fields[2]->SetText("third");
    e.pkeditactionbutton->Push();
    EXPECT_TRUE(e.Visible());
    EXPECT_EQ(e.fields[0]->Text(), "");
  }
  // Edit > Select All in a field of several lines selects the whole text.
  e.fields[4]->SetText("two\rlines");
  BringForward(e);
  e.fields[4]->SetFocus();
  ASSERT_TRUE(platform::ChooseMenuItem("EditSelectAll"));
  EXPECT_EQ(e.fields[4]->SelStart(), 0);
  EXPECT_EQ(e.fields[4]->SelLength(), 9);
  EXPECT_EQ(e.fields[4]->Text(), "two\rlines");
  e.fields[4]->SetText("");
  e.fields[1]->SetText("kept");
  // The first field is empty after the last Add, so this push is refused; the text in the other
  // fields has to survive and no row may be added.
  e.pkeditactionbutton->Push();
  EXPECT_EQ(rt_.messages.Texts(),
            Texts{"You must enter something in the first text box.  This field is used as a text "
                  "layer in Photoshop AND to name your file."});
  EXPECT_EQ(e.fields[1]->Text(), "kept");
  EXPECT_EQ(RowTexts(w), (Texts{"One||third||", "Two||third||", " ||third||"}));

  // A double-click opens the first selected row; OK rewrites it and closes the editor.
  w.ListBox1->SetSelected(1, true);
  w.ListBox1->SetSelected(2, true);
  w.ListBox1->Event_DoubleClick();
  EXPECT_EQ(e.pkeditactionbutton->Caption(), "OK");
  EXPECT_EQ(w.selecteditem, 1);
  EXPECT_EQ(e.fields[0]->Text(), "Two");
  e.fields[0]->SetText("Two\rlines");
  e.pkeditactionbutton->Push();
  EXPECT_FALSE(e.Visible());
  EXPECT_EQ(RowTexts(w)[1], "Two\rlines||third||");
}

TEST_F(TitleTest, RemoveTakesTheSelectedRowsAndARemovedRowIsNeverWritten) {
  class plinthwickwindow& w = Window();
  w.AppendRows({{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
  // The gap matters: removing upwards without allowing for the shift would delete "1", then find
  // "3" at index 2 and leave "2" in the list.
  for (int r : {1, 2, 4}) w.ListBox1->SetSelected(r, true);
  w.pkremovebutton->Push();
  EXPECT_EQ(RowTexts(w), (Texts{"0||||", "3||||", "5||||"}));

  w.ListBox1->SetSelected(1, true);
  w.ListBox1->Event_DoubleClick();
  // The row goes meanwhile (the editor keeps the user from it; code may not).
  w.ListBox1->SetSelected(1, true);
  w.pkremovebutton->Push();
  // After the removal index 1 is still in range but holds "5", so a range check alone would
  // overwrite the wrong row. The editor has to notice that the list's removal count changed.
  pkeditwindow().fields[0]->SetText("changed");
  pkeditwindow().pkeditactionbutton->Push();
  EXPECT_EQ(RowTexts(w), (Texts{"0||||", "5||||"}));
  EXPECT_EQ(rt_.messages.Texts().back(),
            "The row you were editing is no longer in the list, so your changes were not written.");
  w.PushButton4->Push();
  EXPECT_TRUE(w.Rows().empty());
}

// One list goes through the file commands in turn: save, add (appends), open (replaces) and import
// (appends). The row counts run 2, 4, 2, 4, and the failed reads start from those 4 rows.
TEST_F(TitleTest, SaveReplaceAppendAndImport) {
  class plinthwickwindow& w = Window();
  w.AppendRows({{"Ann", "", "", "", ""}, {"Bo", "c", "dee", "", "x"}});
  rt_.files.answers = {Folder() + "list"};
  EXPECT_TRUE(platform::ChooseMenuItem("FileSave"));
  EXPECT_EQ(rt_.files.asked.back().defaultName, "Untitled");
  std::ifstream in(Folder() + "list.vxm", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, titles::EncodeListFile(w.Rows()));

  rt_.files.answers = {Folder() + "list.vxm"};
  platform::ChooseMenuItem("FileAdd");
  EXPECT_EQ(w.Rows().size(), 4u);
  rt_.files.answers = {Folder() + "list.vxm"};
  platform::ChooseMenuItem("FileOpen");
  EXPECT_EQ(RowTexts(w), (Texts{"Ann||||", "Bo|c|dee||x"}));

  std::ofstream(Folder() + "rows.txt") << "One\tA\r\nTwo\tB\r\n";
  rt_.files.answers = {Folder() + "rows.txt"};
  platform::ChooseMenuItem("FileImport");
  EXPECT_EQ(RowTexts(w), (Texts{"Ann||||", "Bo|c|dee||x", "One|A|||", "Two|B|||"}));
  // A picture renamed adds nothing and is named for what it is not.
  std::ofstream(Folder() + "still.txt", std::ios::binary)
      << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  // The length 16 given above keeps the zero bytes, at which a plain C string would have ended.
  rt_.files.answers = {Folder() + "still.txt"};
  platform::ChooseMenuItem("FileImport");
  EXPECT_EQ(w.Rows().size(), 4u);
  EXPECT_EQ(rt_.messages.Texts().back(),
            "The text file was not read.  It is not a text list: it holds bytes that no text "
            "holds.");

  // An unreadable file changes nothing and says so; a damaged one keeps what it held.
  rt_.files.answers = {Folder() + "missing.vxm"};
  platform::ChooseMenuItem("FileOpen");
  EXPECT_EQ(w.Rows().size(), 4u);
  EXPECT_TRUE(rt_.messages.Texts().back().starts_with("The title list was not read."));
  // A length of 3 with "Ann", then a length of 2 with one byte left, so the second value cannot be
  // read whole. The literal is in pieces because \x03 directly before A, or \x02 before B, would
  // be read as a longer hex escape.
  std::ofstream(Folder() + "cut.vxm", std::ios::binary) << std::string(
      "\x03"
      "Ann\x02"
      "B",
      6);
  rt_.files.answers = {Folder() + "cut.vxm"};
  platform::ChooseMenuItem("FileOpen");
  EXPECT_EQ(RowTexts(w), Texts{"Ann||||"});
  EXPECT_EQ(rt_.messages.Texts().back(),
            "This list file ends inside a row.  The rows before it were read; the last row holds "
            "only what the file still had.");
}

// A list of more rows than the title list holds is refused with the limit and changes nothing;
// a list file too large to hold that many rows is refused before it is read.
TEST_F(TitleTest, ListsBeyondTheRowLimitAreRefusedWithTheLimit) {
  class plinthwickwindow& w = Window();
  const std::string most = std::to_string(kMaxTitleRows);
  // Five zero length bytes make one row of five empty values, the fewest bytes a row can take.
  const std::string row(5, '\0');
  std::string full;
  for (size_t i = 0; i < kMaxTitleRows; ++i) full += row;
  std::ofstream(Folder() + "full.vxm", std::ios::binary) << full;
  std::ofstream(Folder() + "over.vxm", std::ios::binary) << full << row;
  std::ofstream(Folder() + "full.txt", std::ios::binary) << std::string(kMaxTitleRows, '\n');
  std::ofstream(Folder() + "huge.vxm", std::ios::binary);
  // One byte more than kMaxTitleRows rows can take at their longest, so the size alone proves that
  // there are too many.
  std::filesystem::resize_file(Folder() + "huge.vxm",
                               titles::MaxListFileBytes(kMaxTitleRows) + 1);  // sparse
  const std::string notRead = "The title list was not read.  ";
  const std::string tooMany = "It holds more than " + most + " rows, the most a title list holds.";
  const std::string wouldHold =
      "With its rows the list would hold more than " + most + " rows, the most a title list holds.";
  const struct {
    const char* command;
    const char* file;
    std::string message;
  } cases[] = {
      {"FileOpen", "over.vxm", notRead + tooMany},
      {"FileOpen", "huge.vxm", notRead + tooMany},
      {"FileAdd", "full.vxm", notRead + wouldHold},
      {"FileImport", "full.txt", "The text file was not read.  " + wouldHold},
  };
  for (const auto& c : cases) {
    // Each case starts from this one row, which has to remain alone after the refusal; PushButton4
    // then empties the list for the next case.
    w.AppendRows({{"Ann", "", "", "", ""}});
    rt_.files.answers = {Folder() + c.file};
    platform::ChooseMenuItem(c.command);
    EXPECT_EQ(rt_.messages.Texts().back(), c.message) << c.file;
    EXPECT_EQ(RowTexts(w), Texts{"Ann||||"}) << c.file;
    w.PushButton4->Push();
  }
  // Up to the limit, a list reads whole.
  rt_.files.answers = {Folder() + "full.vxm"};
  platform::ChooseMenuItem("FileOpen");
  EXPECT_EQ(w.Rows().size(), kMaxTitleRows);
}

// The warning comes before the file dialog: Cancel must leave the dialog unopened, and Save goes
// on to write the cut values.
TEST_F(TitleTest, SavingAValueTooLongWarnsOnceFirst) {
  class plinthwickwindow& w = Window();
  w.AppendRows({{std::string(300, 'a'), std::string(256, 'b'), "", "", ""}});
  rt_.messages.answers = {"Cancel"};
  platform::ChooseMenuItem("FileSave");
  EXPECT_TRUE(rt_.files.asked.empty());
  rt_.messages.answers = {"Save"};
  rt_.files.answers = {Folder() + "long.vxm"};
  platform::ChooseMenuItem("FileSave");
  EXPECT_EQ(rt_.messages.Texts(),
            Texts(2,
                  "2 values are longer than 255 bytes, the most a list file holds for a value.  "
                  "They will be saved cut to their first 255 bytes."));
  std::ifstream in(Folder() + "long.vxm", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each cut value takes 255 bytes and its length byte, and the three empty values take one byte
  // each: 515 in all.
  EXPECT_EQ(bytes.size(), 2u * 256 + 3);
}

// The button only shows the progress window and starts the timer; the timer's action runs the
// build and gives the progress bar its maximum.
TEST_F(TitleTest, BuildItShowsTheProgressWindowAndTheTimerBuildsOnce) {
  class plinthwickwindow& w = Window();
  w.AppendRows({{"One", "", "", "", ""}, {"Two", "", "", "", ""}});
  w.layerbuttons[0]->AddRow("Title");
  w.layerbuttons[0]->ChooseRow(0);
  w.pkfileformat->SetListIndex(4);
  // The build asks for an open document again before its first row, so this answer is needed here
  // too.
  rec_.answers["chkopndoc"] = "1";
  w.PushButton1->Push();
  class pkwaitwindow& wait = pkwaitwindow();
  EXPECT_TRUE(wait.Visible());
  EXPECT_EQ(wait.ProgressBar1->Maximum(), 0);
  EXPECT_EQ(w.Timer1.Mode(), 2);
  EXPECT_TRUE(rec_.log.empty());
  // Called directly instead of waiting for the timer. It has to set the mode back to 0, or the
  // same build could start again.
  w.Timer1.Event_Action();
  EXPECT_EQ(w.Timer1.Mode(), 0);
  EXPECT_FALSE(wait.Visible());
  EXPECT_EQ(wait.ProgressBar1->Maximum(), 2);
  EXPECT_EQ(wait.ProgressBar1->Value(), 2);
  EXPECT_EQ(rec_.Saves(), (Texts{"SaveTarga24bitSP " + Folder() + "One.tga",
                                 "SaveTarga24bitSP " + Folder() + "Two.tga"}));
}

}  // namespace
