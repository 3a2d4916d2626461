// The FTP Options page of the Advanced Preferences window: the favourites list, its fields and
// the default favourite, read from and written to the favourites file.
#include "app/app.h"
#include "ftp/favourites.h"
#include "ftp/prefswindow.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr int kCells = 5;  // name, server, path, login, password

void AddFavouriteRow(platform::ListBox& list, const ftp::Favourite& f) {
  list.AddRow();
  const int row = list.LastIndex();
  const std::string cells[kCells] = {f.name, f.server, f.path, f.login, f.password};
  for (int c = 0; c < kCells; ++c) list.SetCell(row, c, cells[c]);
}

// A favourites file the window could not take whole is said once, as the window opens, and
// kept beside: "Done" writes the list the window shows in its place.
void TellDamagedFavourites(const std::string& problem, int leftOut) {
  std::string text =
      !problem.empty()
          ? std::string(ftp::kFavouritesNotReadMessage) + problem
          : (leftOut == 1 ? std::string("1 line of your FTP favorites file was not a favorite")
                          : platform::FormatInt(leftOut) +
                                " lines of your FTP favorites file were not favorites") +
                " and " + (leftOut == 1 ? "was" : "were") + " left out.";
  std::string error;
  const std::string copy = platform::KeepDamagedCopy(ftp::FavouritesFilePath(), &error);
  text += copy.empty() ? "  A copy of the file could not be kept.  " + error
                       : "  The file as it was is kept as \"" + copy + "\".";
  platform::MsgBox(text);
}

}  // namespace

namespace ftp {

bool WriteFavouritesFromWindow(class PrefsWindow& w, std::string* error) {
  FavouritesFile file;
  file.defaultName = w.defaultftp->Text();
  for (int r = 0; r < w.ListBox1->ListCount(); ++r)
    file.favourites.push_back({w.ListBox1->Cell(r, 0), w.ListBox1->Cell(r, 1),
                               w.ListBox1->Cell(r, 2), w.ListBox1->Cell(r, 3),
                               w.ListBox1->Cell(r, 4)});
  return WriteFavouritesFile(file, error);
}

}  // namespace ftp

namespace FTPGlobals {

void writeftpprefs() {
  class PrefsWindow* w = ExistingPrefsWindow();
  if (!w) return;
  std::string error;
  if (!ftp::WriteFavouritesFromWindow(*w, &error))
    platform::MsgBox(ftp::kFavouritesNotSavedMessage + error);
}

void readftpprefs() {
  std::string problem;
  int leftOut = 0;
  const std::optional<ftp::FavouritesFile> file = ftp::ReadFavouritesFile(&problem, &leftOut);
  if (!problem.empty() || leftOut > 0) TellDamagedFavourites(problem, leftOut);
  class PrefsWindow* w = ExistingPrefsWindow();
  if (!file || !w) return;
  w->default_ = file->defaultName;
  for (const ftp::Favourite& f : file->favourites) AddFavouriteRow(*w->ListBox1, f);
}

}  // namespace FTPGlobals

ftp::Favourite PrefsWindow::Fields() const {
  return {favoritename->Text(), ServerEditField->Text(), ServerPathEditField->Text(),
          LoginIDEditField->Text(), PasswordEditField->Text()};
}

bool PrefsWindow::ListBox1_CellClick(int row, int column, int x, int y) {
  modrow = row;
  return false;
}

void PrefsWindow::ListBox1_DoubleClick() {
  // A double-click with no row clicked first has nothing to load.
  if (modrow < 0 || modrow >= ListBox1->ListCount()) return;
  platform::EditField* fields[kCells] = {favoritename, ServerEditField, ServerPathEditField,
                                         LoginIDEditField, PasswordEditField};
  for (int c = 0; c < kCells; ++c) fields[c]->SetText(ListBox1->Cell(modrow, c));
}

void PrefsWindow::BevelButton1_Action() {
  const ftp::Favourite f = Fields();
  bool refused = false;
  for (int r = 0; r < ListBox1->ListCount(); ++r) {
    if (platform::StrEq(ListBox1->Cell(r, 0), f.name)) {
      platform::MsgBox(ftp::kNameInUseMessage);
      refused = true;
    }
  }
  // A favourite the file could not hold (no name, no server, a tab or a line break pasted into
  // a field) is refused here, while the user still has the fields to mend it.
  if (!refused) {
    const std::string problem = ftp::FavouriteProblem(f);
    if (!problem.empty()) {
      platform::MsgBox(problem);
      refused = true;
    }
  }
  if (!refused) AddFavouriteRow(*ListBox1, f);
  builddefaultmenu();
}

void PrefsWindow::BevelButton2_Action() {
  if (modrow < 0) return;
  ListBox1->RemoveRow(modrow);
  modrow = -1;
  // No row stays highlighted that a further Delete would not remove.
  for (int r = 0; r < ListBox1->ListCount(); ++r) ListBox1->SetSelected(r, false);
  builddefaultmenu();
}

void PrefsWindow::defaultftp_Change() {
  // Emptying the popup deselects without changing the remembered default.
  if (defaultftp->ListIndex() < 0) return;
  default_ = defaultftp->Text();
}

void PrefsWindow::builddefaultmenu() {
  defaultftp->DeleteAllRows();
  for (int r = 0; r < ListBox1->ListCount(); ++r) defaultftp->AddRow(ListBox1->Cell(r, 0));
  // Filling chooses no row: only the default or the user does. Of two equal names the later is
  // selected.
  ftp::SelectLastRowNamed(*defaultftp, default_);
}
