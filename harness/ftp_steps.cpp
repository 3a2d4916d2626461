// Scenario steps of the Advanced Preferences window and the FTP favourites file: what the
// window shows, page by page, and what the file holds. The window itself is worked with the
// steps every window has (click, type, pick, tab, click-cell, double-click, rows,
// colour-answer, file-answer).
#include <sys/stat.h>

#include <cstdio>

#include "ftp/favourites.h"
#include "ftp/prefswindow.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "platform/file_items.h"
#include "platform/text.h"

namespace harness {

namespace {

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

std::string Greyed(const platform::Control& c) {
  return c.Enabled() ? "" : " (disabled)";
}

std::string Colour(const platform::Color& c) {
  return platform::FormatInt(c.r) + "," + platform::FormatInt(c.g) + "," + platform::FormatInt(c.b);
}

// The chosen radio of a group, by caption; "none" when none is.
std::string Chosen(std::initializer_list<const platform::RadioButton*> group) {
  for (const platform::RadioButton* r : group)
    if (r->Value()) return r->Caption() + Greyed(*r);
  return "none";
}

void LogWindow(Scenario& s, const class PrefsWindow& w) {
  const std::string head = "PrefsWindow ";
  s.Log(head + "(" + (w.Visible() ? "shown" : "hidden") + "), tab " +
        w.TabPanel1->Caption(w.TabPanel1->Value()));
  s.Log(head + "General: auto alpha " + OnOff(w.autoalpha->Value()) + ", button 4 " +
        Quoted(w.PopupMenu1->Text()) + ", shortcuts " + Chosen({w.shortcuton, w.shortcutoff}) +
        ", modifier " + Chosen({w.keymodcommand, w.keymodcontrol, w.keymodshift}));
  s.Log(head + "Grids: grid colour " + Colour(w.gridcolor) + ", grid opacity " +
        LoggedText(*w.gridopac) + ", bug grid " + OnOff(w.drawbug->Value()) + " at " +
        LoggedText(*w.bugx) + " " + LoggedText(*w.bugy) + " size " + LoggedText(*w.bugw) + " " +
        LoggedText(*w.bugh) + ", as " + Chosen({w.bugasgrid, w.bugasbox, w.bugasboth}) +
        ", box colour " + Colour(w.bugcolor) + ", box opacity " + LoggedText(*w.boxopac));
  s.Log(head + "Save Options: quick save " + OnOff(w.enablequicksave->Value()) + " " +
        Chosen({w.quicksavelocal, w.quicksaveftp}) + ", folder " + LoggedText(*w.savedirectory) +
        ", " + w.prodfiletype->Text() + ", " + w.prodfileformat->Text() + ", Save Alpha Channel " +
        OnOff(w.savealpha->Value()) + ", Separate Files " + OnOff(w.separatefiles->Value()) +
        Greyed(*w.separatefiles));
  s.Log(head + "FTP Options: fields " + LoggedText(*w.favoritename) + " " +
        LoggedText(*w.ServerEditField) + " " + LoggedText(*w.ServerPathEditField) + " " +
        LoggedText(*w.LoginIDEditField) + " " + LoggedText(*w.PasswordEditField) + ", " +
        platform::FormatInt(w.ListBox1->ListCount()) + " favourites, clicked row " +
        platform::FormatInt(w.modrow) + ", default " + Quoted(w.defaultftp->Text()) +
        " (remembered " + Quoted(w.default_) + ")");
}

void LogFavouritesFile(Scenario& s) {
  const std::string path = ftp::FavouritesFilePath();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    s.Log("favourites file: none");
    return;
  }
  std::string bytes;
  platform::ReadWholeFile(path, bytes);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
  const ftp::FavouritesFile file = ftp::DecodeFavouritesFile(bytes);
  s.Log("favourites file: mode " + std::string(mode) + ", default " + Quoted(file.defaultName) +
        ", " + platform::FormatInt(static_cast<long long>(file.favourites.size())) + " favourites");
  for (const ftp::Favourite& f : file.favourites) {
    // The password itself is never logged: only its length, and whether the file shows it.
    const bool inClear = !f.password.empty() && bytes.find(f.password) != std::string::npos;
    s.Log("favourite " + Quoted(f.name) + ": server " + Quoted(f.server) + ", path " +
          Quoted(f.path) + ", login " + Quoted(f.login) + ", password of " +
          platform::FormatInt(ftp::CharacterCount(f.password)) + " characters" +
          (inClear ? " IN THE CLEAR" : ", encoded"));
  }
}

}  // namespace

void RegisterFtpSteps() {
  // prefs-window: the Advanced Preferences window's fields, a line per page
  Scenario::AddStep("prefs-window", [](Scenario& s, const std::vector<Token>&) {
    ProgramServices(s);
    if (const class PrefsWindow* w = ExistingPrefsWindow())
      LogWindow(s, *w);
    else
      s.Log("PrefsWindow: none");
  });
  // favourites-file: what the favourites file holds, its mode, and no password
  Scenario::AddStep("favourites-file", [](Scenario& s, const std::vector<Token>&) {
    ProgramServices(s);
    LogFavouritesFile(s);
  });
}

}  // namespace harness
