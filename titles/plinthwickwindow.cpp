/*
 * Runs the title list window, whose rows live in ListBox1: Rows() copies them out for saving and
 * building, and AppendRows() puts in those read from files. The popup choices are kept in TheApp()
 * and the save folder in VXMModule::docloc, so the controls only show them. "Build it!" shows the
 * progress window and starts Timer1; the timer's action then gathers rows, captions and options
 * into one BuildJob and hands it to titles::RunBuild. The code here that removes rows also raises
 * rowremovals, which tells the row editor that its row may be gone.
 */
#include "titles/plinthwickwindow.h"

#include <filesystem>

#include "app/app.h"
#include "app/file_types.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "platform/dialogs.h"
#include "platform/file_items.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "titles/build.h"
#include "titles/list_file.h"
#include "titles/pkeditwindow.h"
#include "titles/pkwaitwindow.h"
#include "titles/text_import.h"

using platform::Rect;

namespace {

platform::Instance<class plinthwickwindow> gWindow;

// The text files the import offers.
const platform::FileType& TextFileType() {
  static const platform::FileType type{"Text", ".txt;.tsv;.tab;.text", "TEXT", ""};
  return type;
}

}  // namespace

std::string SaveFolderDisplay(const std::string& folder) {
  return save::FolderText(folder, 75);
}

plinthwickwindow::plinthwickwindow() : platform::Window("plinthwickwindow") {}

void plinthwickwindow::Layout() {
  SetFrame(Frame::Document);
  SetTitle("Plinthwick");
  SetWidth(730);
  SetHeight(618);
  SetResizable(false);
  SetCloseBox(true);
  SetPlacement(Placement::MainScreenCentre);
  // Drawn in the window: on this desktop the File menu is reached there.
  SetMenuBar(&TheMenu(), true);
  SetVisibleAtCreation(true);
}

// The order matters: the controls are made first, then moved into the group box, then given the
// common font. The two _Open calls come last because they read and fill controls that must exist
// by then.
void plinthwickwindow::CreateControls() {
  const platform::Font system{"System", 12};
  GroupBox1 = &Add<platform::GroupBox>("GroupBox1", Rect{20, 455, 459, 143}, "Save Options");
  ListBox1 = &Add<platform::ListBox>("ListBox1", Rect{20, 34, 691, 409}, 5);
  ListBox1->DoubleClick = [this] { ListBox1_DoubleClick(); };
  const int lefts[5] = {20, 155, 290, 425, 560};
  // The handler gets the column counted from 0, while the name counts from 1. For k = 2 the button
  // is "layer3button", starting at 290 and ending at 424, one short of the next button at 425.
  for (int k = 0; k < 5; ++k) {
    auto& b = Add<platform::BevelButton>("layer" + std::to_string(k + 1) + "button",
                                         Rect{lefts[k], 8, 134, 22}, "Choose...");
    b.SetHasMenu(true);
    b.Action = [this, k] { layerbutton_Action(k); };
    layerbuttons[k] = &b;
  }
  pkremovebutton = &Add<platform::PushButton>("pkremovebutton", Rect{641, 455, 70, 20}, "Remove");
  pkremovebutton->Action = [this] { pkremovebutton_Action(); };
  pkwaddbutton = &Add<platform::PushButton>("pkwaddbutton", Rect{566, 455, 70, 20}, "Add");
  pkwaddbutton->Action = [this] { pkwaddbutton_Action(); };
  PushButton1 = &Add<platform::PushButton>("PushButton1", Rect{566, 546, 145, 20}, "Build it!");
  PushButton1->Action = [this] { PushButton1_Action(); };
  pkfiletype = &Add<platform::PopupMenu>(
      "pkfiletype", Rect{32, 494, 130, 22},
      std::vector<std::string>{"Targa", "TIFF", "Layered TIFF", "PICT", "PSD", "BMP"});
  // Change is not set yet, so choosing row 0 here cannot overwrite the choice kept in TheApp().
  // Event_Open puts the kept choice back. The same holds for pkfileformat below.
  pkfiletype->SetListIndex(0);
  pkfiletype->Change = [this] { pkfiletype_Change(); };
  pksavealpha =
      &Add<platform::CheckBox>("pksavealpha", Rect{318, 478, 150, 18}, "Save Alpha Channel");
  pksavealpha->Action = [this] { pksavealpha_Action(); };
  StaticText2 = &Add<platform::StaticText>("StaticText2", Rect{32, 476, 120, 16}, "File Type:");
  pkfileformat = &Add<platform::PopupMenu>(
      "pkfileformat", Rect{174, 494, 130, 22},
      std::vector<std::string>{"NTSC D1", "NTSC DV", "PAL D1/DV", "DVCPRO HD", "No Resizing"});
  pkfileformat->SetListIndex(0);
  pkfileformat->Change = [this] { pkfileformat_Change(); };
  StaticText3 = &Add<platform::StaticText>("StaticText3", Rect{174, 476, 120, 16}, "File Format:");
  pksavedirectory = &Add<platform::EditField>("pksavedirectory", Rect{32, 542, 430, 20});
  pksavedirectory->SetReadOnly(true);
  pksavedirectory->SetFont({"System", 10});
  StaticText4 = &Add<platform::StaticText>("StaticText4", Rect{32, 524, 120, 16}, "Save to:");
  PushButton3 = &Add<platform::PushButton>("PushButton3", Rect{382, 570, 80, 20}, "Select");
  PushButton3->Action = [this] { PushButton3_Action(); };
  PushButton2 = &Add<platform::PushButton>("PushButton2", Rect{566, 578, 145, 20}, "Close");
  PushButton2->SetDefault(true);
  PushButton2->Action = [this] { PushButton2_Action(); };
  // Timer1 keeps this mode between builds; PushButton1_Action changes it to start one, and
  // buildfiles sets it back.
  Timer1.SetMode(0);
  Timer1.SetPeriod(500);
  Timer1.Action = [this] { Timer1_Action(); };
  PushButton4 = &Add<platform::PushButton>("PushButton4", Rect{566, 487, 145, 20}, "Delete All");
  PushButton4->Action = [this] { PushButton4_Action(); };
  sequencenames =
      &Add<platform::CheckBox>("sequencenames", Rect{32, 572, 160, 18}, "Sequence Naming");
  pksepfiles = &Add<platform::CheckBox>("pksepfiles", Rect{318, 500, 150, 18}, "Separate Files");

  for (platform::Control* c : std::initializer_list<platform::Control*>{
           pkfiletype, pksavealpha, StaticText2, pkfileformat, StaticText3, pksavedirectory,
           StaticText4, PushButton3, sequencenames, pksepfiles})
    c->SetContainer(GroupBox1);
  // A control must be added before this loop to get the common font. The folder field is left out
  // to keep its size of 10, which leaves more room for a long path.
  for (const auto& c : Controls())
    if (c.get() != pksavedirectory) c->SetFont(system);
  pksavedirectory_Open();
  pksepfiles_Open();
}

void plinthwickwindow::AddMenuHandlers() {
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
  AddMenuHandler("FileSave", [this] { return _FileSave_Action(); });
  AddMenuHandler("FileAdd", [this] { return _FileAdd_Action(); });
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("FileImport", [this] { return _FileImport_Action(); });
}

// Both popups were set to row 0 when they were made; here they take the choices that the Change
// handlers stored.
void plinthwickwindow::Event_Open() {
  pkfileformat->SetListIndex(TheApp().pksavefileformat);
  pkfiletype->SetListIndex(TheApp().pksavefiletype);
}

void plinthwickwindow::Event_EnableMenuItems() {
  for (platform::MenuItem* item : {appmenu::FileOpen(), appmenu::FileAdd(), appmenu::FileImport(),
                                   appmenu::FileClose(), appmenu::FileSave()})
    if (item) item->SetEnabled(true);
}

void plinthwickwindow::Event_Close() {
  CloseSteps();
}

// --- The controls -------------------------------------------------------------------------

void plinthwickwindow::layerbutton_Action(int column) {
  // `column` counts from 0, as layerbuttons does.
  platform::BevelButton* b = layerbuttons[column];
  const int row = b->MenuValue();
  if (row < 0 || row >= b->ListCount()) return;  // the menu closed without a choice
  // The caption is the choice itself: buildfiles passes it on as the layer of this column. A
  // button without a choice passes on "Choose...".
  b->SetCaption(b->List(row));
}

void plinthwickwindow::pkfiletype_Change() {
  TheApp().pksavefiletype = pkfiletype->ListIndex();
}

void plinthwickwindow::pkfileformat_Change() {
  TheApp().pksavefileformat = pkfileformat->ListIndex();
}

// Only the enabling changes; a tick in "Separate Files" stays. That does no harm, as SaveRowFiles
// splits the files only when an alpha channel is saved, which needs "Save Alpha Channel" too.
void plinthwickwindow::pksavealpha_Action() {
  pksepfiles->SetEnabled(pksavealpha->Value());
}

void plinthwickwindow::pksepfiles_Open() {
  // Only the value 1 ticks the box; any other preference leaves it clear.
  pksepfiles->SetValue(TheApp().defaultsepfiles == 1);
  pksepfiles->SetEnabled(pksavealpha->Value());
}

void plinthwickwindow::pksavedirectory_Open() {
  // The field holds a display text that may be shortened, so the real path must be read from
  // VXMModule::docloc and not from here.
  if (pksavedirectory->Text().empty())
    pksavedirectory->SetText(SaveFolderDisplay(VXMModule::docloc));
}

void plinthwickwindow::PushButton3_Action() {
  const std::string folder = platform::SelectFolder(save::kSaveFolderPrompt, VXMModule::docloc);
  // An empty answer means no folder was chosen; the folder and the field both stay as they were.
  if (folder.empty()) return;
  VXMModule::docloc = folder;
  pksavedirectory->SetText(SaveFolderDisplay(folder));
}

void plinthwickwindow::PushButton2_Action() {
  CloseSteps();
}

// Shared by the Close button and the window's close event, so that both leave the same state. The
// window is hidden and its rows are not cleared.
void plinthwickwindow::CloseSteps() {
  TheApp().pkopen = false;
  VXMModule::SetPSFront();
  Hide();
}

// --- Rows ---------------------------------------------------------------------------------

TitleRows plinthwickwindow::Rows() const {
  // One entry for each list row, in list order; an empty list gives no entries.
  TitleRows rows(ListBox1->ListCount());
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 5; ++c) rows[r][c] = ListBox1->Cell(static_cast<int>(r), c);
  return rows;
}

// AddRow fills column 0 of a new last row, and the other four cells are then set by its index. The
// limit kMaxTitleRows is not checked here, so callers compare with RowsFree first.
void plinthwickwindow::AppendRows(const TitleRows& rows) {
  for (const TitleRow& row : rows) {
    ListBox1->AddRow(row[0]);
    const int r = ListBox1->LastIndex();
    for (int c = 1; c < 5; ++c) ListBox1->SetCell(r, c, row[c]);
  }
}

std::string plinthwickwindow::LayerCaption(int k) const {
  // k counts from 1, so k = 3 reads layerbuttons[2]. A number outside 1 to 5 gives an empty text
  // instead of reading past the array.
  return k >= 1 && k <= 5 ? layerbuttons[k - 1]->Caption() : std::string();
}

void plinthwickwindow::ListBox1_DoubleClick() {
  const int r = ListBox1->ListIndex();
  // A negative index means that no row is selected, so there is nothing to edit.
  if (r < 0) return;
  class pkeditwindow& editor = pkeditwindow();
  editor.OpenOnRow(*this, r);
}

void plinthwickwindow::pkwaddbutton_Action() {
  pkeditwindow().OpenForNewRows(*this);
}

void plinthwickwindow::pkremovebutton_Action() {
  int i = 0;
  // After a removal the next row slides into place i, so i moves on only past rows that stay. With
  // three rows and the last two selected, i goes to 1, removes there twice, and stops when one row
  // is left; rowremovals has then gone up by 2. The count is read again on each pass because it
  // shrinks.
  while (i <= ListBox1->ListCount() - 1) {
    if (ListBox1->Selected(i)) {
      ListBox1->RemoveRow(i);
      ++rowremovals;
    } else {
      ++i;
    }
  }
}

void plinthwickwindow::PushButton4_Action() {
  // One step is enough for any number of rows, since the editor needs to see only that the count
  // changed. An empty list loses nothing and leaves it alone.
  if (ListBox1->ListCount() > 0) ++rowremovals;
  ListBox1->DeleteAllRows();
}

// --- The File menu ------------------------------------------------------------------------

bool plinthwickwindow::_FileSave_Action() {
  // Taken once, before any dialog, so that the warning and the written file are about the same
  // rows.
  const TitleRows rows = Rows();
  const int tooLong = titles::CountValuesTooLong(rows);
  if (tooLong > 0) {
    platform::MessageBoxRequest warn;
    warn.text = tooLong == 1
                    ? std::string(
                          "1 value is longer than 255 bytes, the most a list file holds "
                          "for a value.  It will be saved cut to its first 255 bytes.")
                    : platform::FormatInt(tooLong) +
                          " values are longer than 255 bytes, the most a list file holds for a "
                          "value.  They will be saved cut to their first 255 bytes.";
    warn.buttons = {"Save", "Cancel"};
    warn.cancelButton = 1;
    // Button 0 is "Save"; any other answer ends here, before a file name is asked for.
    if (platform::ShowMessageBox(warn) != 0) return false;
  }
  std::string path =
      platform::GetSaveFile("Save the title list as:", "Untitled", {FileTypes::pVexmoorDocument()});
  if (path.empty()) return false;
  // The extension is settled after the dialog, so the file written may have another name than the
  // one typed.
  path = titles::WithListExtension(path);
  std::string error;
  if (!platform::WriteFileReplacing(path, titles::EncodeListFile(rows), &error))
    platform::MsgBox("The title list was not saved.  " + error);
  return false;
}

bool plinthwickwindow::_FileOpen_Action() {
  ReadListInto(true);
  return false;
}

bool plinthwickwindow::_FileAdd_Action() {
  ReadListInto(false);
  return false;
}

namespace {

// Why a file of more rows than the list can take was not read.
std::string TooManyRowsMessage(const std::string& what, bool adding) {
  const std::string most = platform::FormatInt(static_cast<long long>(kMaxTitleRows));
  return "The " + what + " was not read.  " +
         (adding ? "With its rows the list would hold more than " + most + " rows, the most"
                 : "It holds more than " + most + " rows, the most") +
         " a title list holds.";
}

}  // namespace

// The rows still free in the list when `replace` is false, else the whole list.
size_t plinthwickwindow::RowsFree(bool replace) const {
  const size_t held = replace ? 0 : static_cast<size_t>(ListBox1->ListCount());
  // The sizes are unsigned: without this test, a list already over the limit would wrap round to a
  // huge number of free rows instead of 0.
  return held < kMaxTitleRows ? kMaxTitleRows - held : 0;
}

// The list is not touched until the file has been read and its row count accepted, so a cancelled,
// unreadable or too long file leaves the old rows in place, even when replacing.
void plinthwickwindow::ReadListInto(bool replace) {
  const std::string path = platform::GetOpenFile(
      {FileTypes::pVexmoorDocument()},
      replace ? "Replace the rows with a title list:" : "Append the rows of a title list:");
  if (path.empty()) return;
  const size_t room = RowsFree(replace);
  // A file larger than any list of that many rows is refused before it is read at all.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // If the size cannot be found, this check is skipped and the read below reports the trouble.
  // When appending, the bound shrinks with the rows still free.
  if (!ec && size > titles::MaxListFileBytes(room)) {
    platform::MsgBox(TooManyRowsMessage("title list", !replace));
    return;
  }
  std::string bytes, error;
  if (!platform::ReadWholeFile(path, bytes, &error)) {
    platform::MsgBox("The title list was not read.  " + error);
    return;
  }
  const titles::ListFileContents list = titles::ReadListFile(bytes, room);
  // The file's size alone does not settle the number of rows, so the reader checks it against the
  // same room.
  if (list.tooManyRows) {
    platform::MsgBox(TooManyRowsMessage("title list", !replace));
    return;
  }
  if (replace) {
    // Counted before the rows go, while the list still tells whether there were any.
    if (ListBox1->ListCount() > 0) ++rowremovals;
    ListBox1->DeleteAllRows();
  }
  AppendRows(list.rows);
  if (list.endedInsideRow)
    platform::MsgBox(
        "This list file ends inside a row.  The rows before it were read; the last "
        "row holds only what the file still had.");
}

bool plinthwickwindow::_FileImport_Action() {
  const std::string path =
      platform::GetOpenFile({TextFileType()}, "Import rows from a tab-separated text file:");
  if (path.empty()) return false;
  std::string bytes, error;
  if (!platform::ReadWholeFile(path, bytes, &error)) {
    platform::MsgBox("The text file was not read.  " + error);
    return false;
  }
  const size_t room = RowsFree(false);
  const std::optional<TitleRows> rows = titles::ParseTabText(bytes, room);
  // No value means that the bytes are not text. Too many rows is a separate case, seen below from
  // the size of the result.
  if (!rows) {
    platform::MsgBox(
        "The text file was not read.  It is not a text list: it holds bytes that no text holds.");
    return false;
  }
  if (rows->size() > room) {
    // The message speaks of adding only when the list already has rows; with an empty list the
    // file alone is over the limit.
    platform::MsgBox(TooManyRowsMessage("text file", ListBox1->ListCount() > 0));
    return false;
  }
  // Reached only when all the rows fit, so a file is never imported in part for want of room.
  AppendRows(*rows);
  return false;
}

bool plinthwickwindow::_FileClose_Action() {
  Close();
  return false;
}

// --- The build ----------------------------------------------------------------------------

void plinthwickwindow::PushButton1_Action() {
  // The build is not run here but left to Timer1, so this handler can return with the progress
  // window already shown. The maximum of 0 clears the total of an earlier build until the first
  // progress callback sets the new one.
  class pkwaitwindow& wait = pkwaitwindow();
  wait.Show();
  wait.ProgressBar1->SetMaximum(0);
  wait.ProgressBar1->Refresh();
  Timer1.SetMode(2);
}

void plinthwickwindow::Timer1_Action() {
  buildfiles();
}

// Passes the popup's text, not its index, with the document size held in VXMModule at the time of
// the call. The answer is "OK" or the message that refuses the size.
std::string plinthwickwindow::checkfileformat() {
  return titles::CheckFileFormat(pkfileformat->Text(), VXMModule::docwidth, VXMModule::docheight,
                                 VXMModule::docpar);
}

bool plinthwickwindow::createpkalpha() {
  return titles::CreatePKAlpha(TheApp().alphapref);
}

namespace {

titles::RowSaveOptions SaveOptionsOf(const class plinthwickwindow& w) {
  titles::RowSaveOptions o;
  // The popup index is looked up in kFileTypes, and the one below in kExportSizes, so the popup
  // lists in CreateControls must keep the order of those tables. Row 2, for instance, is "Layered
  // TIFF" in both.
  o.fileType = titles::FileTypeOfRow(w.pkfiletype->ListIndex());
  o.exportSize = titles::ExportSizeOfRow(w.pkfileformat->ListIndex());
  o.saveAlpha = w.pksavealpha->Value();
  o.separateFiles = w.pksepfiles->Value();
  o.alphapref = TheApp().alphapref;
  o.templateHasAlpha = w.templatealpha;
  return o;
}

}  // namespace

// Takes the options as the controls stand at the call. With an empty alphaPath one file is
// written, even if "Separate Files" is ticked.
void plinthwickwindow::SavePKfiles(const std::string& mainPath, const std::string& alphaPath) {
  int written = 0;
  (void)titles::SaveRowFiles(SaveOptionsOf(*this), {mainPath, alphaPath}, written);
}

void plinthwickwindow::buildfiles() {
  // Done before the long work, so that Timer1 is not left in its starting mode while the build
  // runs and the windows redraw.
  Timer1.SetMode(0);
  titles::BuildJob job;
  // The job takes over all that the build needs from the window and VXMModule before RunBuild
  // starts.
  job.rows = Rows();
  for (int k = 0; k < 5; ++k) job.layers[k] = layerbuttons[k]->Caption();
  job.fileTypeText = pkfiletype->Text();
  job.save = SaveOptionsOf(*this);
  job.sequenceNames = sequencenames->Value();
  job.folder = VXMModule::docloc;
  job.docname = VXMModule::docname;
  job.docwidth = VXMModule::docwidth;
  job.docheight = VXMModule::docheight;
  job.docpar = VXMModule::docpar;
  class pkwaitwindow& wait = pkwaitwindow();
  titles::RunBuild(
      job,
      [&wait](int done, int total) {
        // The maximum is set before the value, so that a count such as 3 of 10 is measured against
        // this build's total and not the 0 set at the start.
        wait.ProgressBar1->SetMaximum(total);
        wait.ProgressBar1->SetValue(done);
        wait.ProgressBar1->Refresh();
      },
      [this, &wait] {
        Refresh();
        wait.Refresh();
      });
  wait.Hide();
}

class plinthwickwindow& plinthwickwindow() {
  return gWindow.Get();
}

// Peek is used and not Get, so asking does not make the window appear. Callers must be ready for
// null.
class plinthwickwindow* ExistingPlinthwickWindow() {
  return gWindow.Peek();
}
