/*
 * Builds the menu bar from two tables and finds its entries again by name. The constructor runs
 * Build once for each menu, and Build creates the heading, then appends the rows of kEntries that
 * carry its name. The lookups in appmenu ask the bar installed in the platform, not gMenu, so they
 * find nothing until the bar that TheMenu returns has been installed.
 */
#include "app/menu_bar.h"

#include <memory>

namespace {

using Kind = platform::MenuItem::Kind;

// A row joins the menu whose Heading::name equals its heading, so a renamed heading must change in
// both tables and in the matching Build call.
struct Entry {
  const char* heading;  // Name of the menu it belongs to
  const char* name;
  const char* text;      // "-" is a separator
  const char* shortcut;  // nullptr: a separator, whose shortcut is never set
  Kind kind;
};

struct Heading {
  const char* name;
  const char* text;
};

const Heading kHeadings[] = {{"UntitledMenu3", "File"},
                             {"UntitledMenu1", "Edit"},
                             {"VideoMenu", "Zorvane"},
                             {"MenuWindow", "Window"}};

// Every entry, top to bottom within each menu. VideoSetteingsMenu is spelled so on purpose:
// the capture window registers its handler under exactly that name.
const Entry kEntries[] = {
    {"UntitledMenu3", "FileOpen", "Replace", "Cmd+O", Kind::Item},
    {"UntitledMenu3", "FileAdd", "Append", "Cmd+Option+O", Kind::Item},
    {"UntitledMenu3", "UntitledMenu6", "-", nullptr, Kind::Item},
    {"UntitledMenu3", "FileImport", "Import", "Cmd+I", Kind::Item},
    {"UntitledMenu3", "UntitledMenu5", "-", nullptr, Kind::Item},
    {"UntitledMenu3", "FileClose", "Close", "Cmd+W", Kind::Item},
    {"UntitledMenu3", "UntitledMenu4", "-", nullptr, Kind::Item},
    {"UntitledMenu3", "FileSave", "Save", "Cmd+S", Kind::Item},
    {"UntitledMenu3", "FileQuit", "Quit", "Cmd+Q", Kind::Quit},
    {"UntitledMenu1", "EditUndo", "Undo", "Cmd+Z", Kind::Item},
    {"UntitledMenu1", "UntitledMenu2", "-", nullptr, Kind::Item},
    {"UntitledMenu1", "EditCut", "Cut", "Cmd+X", Kind::Item},
    {"UntitledMenu1", "EditCopy", "Copy", "Cmd+C", Kind::Item},
    {"UntitledMenu1", "EditPaste", "Paste", "Cmd+V", Kind::Item},
    {"UntitledMenu1", "EditClear", "Clear", "", Kind::Item},
    {"UntitledMenu1", "EditSelectAll", "Select All", "Cmd+A", Kind::Item},
    {"VideoMenu", "VideoSetteingsMenu", "Video Settings", "", Kind::Item},
    {"VideoMenu", "ResetVideoDevices", "Reset Video Devices", "", Kind::Item},
    {"VideoMenu", "VideoDeckControl", "Deck Control Settings", "", Kind::Item},
    {"VideoMenu", "UntitledMenu0", "-", nullptr, Kind::Item},
    {"VideoMenu", "VideoGrabMenu", "Grab Still", "Cmd+G", Kind::Item},
    {"MenuWindow", "windowMainWindow", "Main Window", "Cmd+1", Kind::Item},
    {"MenuWindow", "aboutmenu", "About Vexmoor", "", Kind::AppleMenu},
};

// Quit and About need their own platform classes; Kind::Item leaves the switch and gets the plain
// one, as separators do.
std::unique_ptr<platform::MenuItem> MakeItem(Kind kind) {
  switch (kind) {
    case Kind::Quit:
      return std::make_unique<platform::QuitMenuItem>();
    case Kind::AppleMenu:
      return std::make_unique<platform::AppleMenuItem>();
    case Kind::Item:
      break;
  }
  return std::make_unique<platform::MenuItem>();
}

std::unique_ptr<Menu> gMenu;

platform::MenuItem* Lookup(const char* name) {
  platform::MenuBar* bar = platform::AppMenuBar();
  return bar ? bar->Find(name) : nullptr;
}

}  // namespace

// The order of these calls, not that of kHeadings, is the order in which the menus are appended to
// the bar.
Menu::Menu() {
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
}

void Menu::Untitled1() {
  Build("UntitledMenu3");
}
void Menu::Untitled2() {
  Build("UntitledMenu1");
}
void Menu::Untitled3() {
  Build("VideoMenu");
}
void Menu::Untitled4() {
  Build("MenuWindow");
}

// Meant to run once per heading, since a second call would append the heading and its entries
// again. Build("VideoMenu") appends the "Zorvane" heading, then its five entries, one of them a
// separator.
void Menu::Build(const char* heading) {
  for (const Heading& h : kHeadings) {
    // The std::string makes this compare characters; two plain char pointers would compare
    // addresses.
    if (std::string(h.name) != heading) continue;
    auto item = std::make_unique<platform::MenuItem>();
    item->SetName(h.name);
    item->SetAutoEnable(false);
    item->SetText(h.text);
    item->SetKeyboardShortcut("");
    Append(std::move(item));
  }
  for (const Entry& e : kEntries) {
    if (std::string(e.heading) != heading) continue;
    auto item = MakeItem(e.kind);
    item->SetName(e.name);
    item->SetAutoEnable(e.kind == Kind::Quit);  // only Quit enables itself
    item->SetText(e.text);
    // Clear has an empty shortcut, which is set; a separator has a null one, which is skipped.
    if (e.shortcut) item->SetKeyboardShortcut(e.shortcut);
    // The heading is looked up by name, so the first loop must already have appended it.
    Child(heading)->Append(std::move(item));
  }
}

Menu& TheMenu() {
  if (!gMenu) gMenu = std::make_unique<Menu>();
  return *gMenu;
}

// The bar is taken out of the platform before it is destroyed, so that Lookup does not reach a
// dead object; a different installed bar stays in place.
void ReleaseMenu() {
  if (gMenu && platform::AppMenuBar() == gMenu.get()) platform::SetAppMenuBar(nullptr);
  gMenu.reset();
}

namespace appmenu {
// The cast gives nullptr when the lookup does, and also if the entry found is not of the class
// that MakeItem picks for Kind::AppleMenu.
platform::AppleMenuItem* aboutmenu() {
  return dynamic_cast<platform::AppleMenuItem*>(Lookup("aboutmenu"));
}
platform::MenuItem* windowMainWindow() {
  return Lookup("windowMainWindow");
}
platform::MenuItem* VideoGrabMenu() {
  return Lookup("VideoGrabMenu");
}
platform::MenuItem* VideoDeckControl() {
  return Lookup("VideoDeckControl");
}
platform::MenuItem* ResetVideoDevices() {
  return Lookup("ResetVideoDevices");
}
platform::MenuItem* VideoSetteingsMenu() {
  return Lookup("VideoSetteingsMenu");
}
platform::MenuItem* EditSelectAll() {
  return Lookup("EditSelectAll");
}
platform::MenuItem* FileSave() {
  return Lookup("FileSave");
}
platform::MenuItem* FileClose() {
  return Lookup("FileClose");
}
platform::MenuItem* FileImport() {
  return Lookup("FileImport");
}
platform::MenuItem* FileAdd() {
  return Lookup("FileAdd");
}
platform::MenuItem* FileOpen() {
  return Lookup("FileOpen");
}
}  // namespace appmenu
