/*
 * Builds the Advanced Preferences window, joins its controls to their handlers and carries out
 * Done. CreateControls makes the four tab pages, lets the _Open handlers show the settings and
 * only then binds the change handlers. Event_Open needs those controls to exist; it loads the
 * favourites and sets the shortcut choices, which are set again at each activation. While the
 * window is open, the bound handlers put changes straight into the application object. Done then
 * runs the opacity step, checks the quick-save options, writes the favourites and the user
 * preferences and closes, and it can stop with the window still open at the check or at the
 * favourites.
 */
#include "ftp/prefswindow.h"

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "ftp/favourites.h"
#include "platform/dialogs.h"

namespace {

using platform::Rect;

const platform::Font kFont{"System", 12};
const platform::Font kSmallFont{"System", 10};

// The word `class` is needed wherever the type is named on its own, because the getter function
// has the same name and hides it. A name in front of `::` is not affected, so the member
// definitions do without.
platform::Instance<class PrefsWindow> gPrefsWindow;

// The pages of TabPanel1.
enum Page { kGeneral = 0, kGrids = 1, kSaveOptions = 2, kFtpOptions = 3 };

// The two conditions in this text, a directory for local saves and a favourite for FTP saves, are
// the ones verifyoptions enforces. Change the text and the checks together.
const char* const kQuickSaveText =
    "Quick Save is a feature that will prevent the save dialog box from appearing.  If you turn "
    "this option on, when you initiate a save using the Save Production option, the production "
    "file will automatically be saved using these settings.\r"
    "\r"
    "For local saves, select a Default Save Directory.\r"
    "For FTP saves, select a Default FTP favorite.\r"
    "\r"
    "The name of the file that is saved will match the file name of the original file you are "
    "working with in Photoshop.";

const char* const kBlackNoteText =
    "Note:\r"
    "\r"
    "You can not set the grid or bug grid color to pure black (RGB 0,0,0).  This will force "
    "Vexmoor PRO to reset the colors to a default of red.  If you want to use black for either "
    "the grid or bug grid, pick a color very close to black, but not pure black.";

}  // namespace

class PrefsWindow& PrefsWindow() {
  return gPrefsWindow.Get();
}

class PrefsWindow* ExistingPrefsWindow() {
  // Use this one where the window must not appear as a side effect of asking for it.
  return gPrefsWindow.Peek();
}

PrefsWindow::PrefsWindow() : platform::Window("PrefsWindow") {}

void PrefsWindow::Layout() {
  SetMenuBar(&TheMenu());
  SetFrame(Frame::MovableModal);
  SetPlacement(Placement::MainScreenCentre);
  SetResizable(false);
  SetWidth(440);
  SetHeight(499);
  SetTitle("Advanced Preferences");
  // With no close box, the user leaves through PushButton1_Action and so passes its checks.
  SetCloseBox(false);
  SetVisibleAtCreation(true);
}

void PrefsWindow::CreateControls() {
  // A Rect is left, top, width and height. The button ends at 336 + 80 = 416, in line with the
  // right edge of the tab panel (24 + 392), which leaves a margin of 24 in the window's width of
  // 440.
  PushButton1 = &Add<platform::PushButton>("PushButton1", Rect{336, 461, 80, 22}, "Done");
  PushButton1->SetFont(kFont);
  PushButton1->SetDefault(true);
  // Done is the window's only way out, so Esc does what Done does: it checks and keeps every
  // setting, as the window keeps them all.
  PushButton1->SetCancel(true);
  // The order of these names must match the Page enum, whose numbers are handed to SetContainer.
  // Moving a name without its enum value would put controls under the wrong tab.
  TabPanel1 = &Add<platform::TabPanel>(
      "TabPanel1", Rect{24, 14, 392, 433},
      std::vector<std::string>{"General", "Grids", "Save Options", "FTP Options"});
  TabPanel1->SetFont(kFont);
  // The pages need not be made in tab order, since each function names its own page number. All
  // four must be finished before RunOpenHandlers and BindHandlers, which use the control pointers
  // without testing them for null.
  CreateFtpPage();
  CreateSavePage();
  CreateGeneralPage();
  CreateGridsPage();
  TabPanel1->SetValue(kGeneral);
  // The controls' own Open events, in control order, before any change handler is bound: what
  // they show is taken from the settings and changes none of them.
  RunOpenHandlers();
  BindHandlers();
}

void PrefsWindow::CreateFtpPage() {
  // Makes a caption in the window's normal font. Positions count from the window's corner even
  // inside a group box: GroupBox2 starts at 38 and its first caption at 52, which is 14 inside the
  // frame.
  auto label = [this](const char* name, Rect r, const char* text) {
    auto& t = Add<platform::StaticText>(name, r, text);
    t.SetFont(kFont);
    return &t;
  };
  auto field = [this](const char* name, Rect r, const char* text = "") {
    auto& f = Add<platform::EditField>(name, r, text);
    f.SetFont(kFont);
    return &f;
  };
  GroupBox2 = &Add<platform::GroupBox>("GroupBox2", Rect{38, 48, 364, 196}, "Server Info");
  GroupBox2->SetFont(kFont);
  GroupBox2->SetContainer(TabPanel1, kFtpOptions);
  StaticText6 = label("StaticText6", Rect{52, 70, 160, 16}, "Name");
  favoritename = field("favoritename", Rect{52, 88, 160, 22});
  StaticText1 = label("StaticText1", Rect{226, 70, 160, 16}, "Server IP/Domain Name");
  ServerEditField = field("ServerEditField", Rect{226, 88, 160, 22});
  StaticText2 = label("StaticText2", Rect{52, 116, 200, 16}, "Server Path");
  // The path starts out as "/", while the other fields of the group start empty.
  ServerPathEditField = field("ServerPathEditField", Rect{52, 134, 334, 22}, "/");
  StaticText3 = label("StaticText3", Rect{52, 162, 160, 16}, "Login ID");
  LoginIDEditField = field("LoginIDEditField", Rect{52, 180, 160, 22});
  StaticText4 = label("StaticText4", Rect{226, 162, 160, 16}, "Password");
  PasswordEditField = field("PasswordEditField", Rect{226, 180, 160, 22});
  PasswordEditField->SetPassword(true);
  BevelButton1 =
      &Add<platform::BevelButton>("BevelButton1", Rect{266, 212, 120, 22}, "Add to Favorites");
  BevelButton1->SetFont(kFont);
  // These controls go into the group box, and only the box itself is put on the tab page. The list
  // type is spelled out because the pointers have different types, from which a bare braced list
  // could not be deduced.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           StaticText6, favoritename, StaticText1, ServerEditField, StaticText2,
           ServerPathEditField, StaticText3, LoginIDEditField, StaticText4, PasswordEditField,
           BevelButton1})
    c->SetContainer(GroupBox2);

  StaticText5 = label("StaticText5", Rect{38, 254, 200, 16}, "Favorites:");
  BevelButton2 = &Add<platform::BevelButton>("BevelButton2", Rect{342, 252, 60, 18}, "Delete");
  BevelButton2->SetFont(kSmallFont);
  // Five cells a row, the name and the server shown; the rest (the password) never drawn.
  ListBox1 = &Add<platform::ListBox>("ListBox1", Rect{38, 274, 364, 122}, 5);
  ListBox1->SetFont(kFont);
  ListBox1->SetVisibleColumns(2);
  // One row at a time suits `modrow`, which can hold only one row for Delete.
  ListBox1->SetSingleSelection(true);
  StaticText7 = label("StaticText7", Rect{38, 409, 60, 18}, "Default:");
  // Made without rows. builddefaultmenu fills it from the names in ListBox1, first in Event_Open.
  defaultftp = &Add<platform::PopupMenu>("defaultftp", Rect{100, 406, 302, 24});
  defaultftp->SetFont(kFont);
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           GroupBox2, StaticText5, BevelButton2, ListBox1, StaticText7, defaultftp})
    c->SetContainer(TabPanel1, kFtpOptions);
}

void PrefsWindow::CreateSavePage() {
  enablequicksave =
      &Add<platform::CheckBox>("enablequicksave", Rect{38, 50, 160, 20}, "Enable Quick Save");
  quicksavelocal = &Add<platform::RadioButton>("quicksavelocal", Rect{220, 50, 70, 20}, "Local");
  quicksaveftp = &Add<platform::RadioButton>("quicksaveftp", Rect{300, 50, 70, 20}, "FTP");
  quicksavelocal->SetValue(true);  // as laid out; the settings come with the Open events
  StaticText12 = &Add<platform::StaticText>("StaticText12", Rect{38, 78, 364, 132}, kQuickSaveText);
  StaticText12->SetMultiline(true);
  StaticText12->SetFont(kSmallFont);
  Separator1 = &Add<platform::Separator>("Separator1", Rect{38, 216, 364, 4});
  StaticText9 =
      &Add<platform::StaticText>("StaticText9", Rect{38, 226, 200, 16}, "Default Save Directory:");
  savedirectory = &Add<platform::EditField>("savedirectory", Rect{38, 244, 364, 20});
  savedirectory->SetFont(kSmallFont);
  // The user cannot type here. The text changes only through Select and Clear, which change
  // `defaultsavedir` with it, and so verifyoptions can test the field in place of the setting.
  savedirectory->SetReadOnly(true);
  savedirectory->SetAcceptFocus(false);
  PushButton2 = &Add<platform::PushButton>("PushButton2", Rect{236, 270, 80, 22}, "Clear");
  PushButton3 = &Add<platform::PushButton>("PushButton3", Rect{322, 270, 80, 22}, "Select");
  Separator2 = &Add<platform::Separator>("Separator2", Rect{38, 302, 364, 4});
  StaticText8 =
      &Add<platform::StaticText>("StaticText8", Rect{38, 312, 200, 16}, "Default Save Settings:");
  StaticText10 = &Add<platform::StaticText>("StaticText10", Rect{38, 336, 170, 16}, "File Type:");
  StaticText11 =
      &Add<platform::StaticText>("StaticText11", Rect{232, 336, 170, 16}, "File Format:");
  // The row number itself is what `savefiletype` stores, for example 2 for Layered TIFF. Putting a
  // new name anywhere but at the end would change the meaning of preferences already saved.
  prodfiletype = &Add<platform::PopupMenu>(
      "prodfiletype", Rect{38, 354, 170, 24},
      std::vector<std::string>{"Targa", "TIFF", "Layered TIFF", "PICT", "PSD"});
  // `savefileformat` likewise stores the row, from 0 for NTSC D1 to 4 for No Resizing, so the
  // order of these names is fixed too.
  prodfileformat = &Add<platform::PopupMenu>(
      "prodfileformat", Rect{232, 354, 170, 24},
      std::vector<std::string>{"NTSC D1", "NTSC DV", "PAL D1/DV", "DVCPRO HD", "No Resizing"});
  savealpha = &Add<platform::CheckBox>("savealpha", Rect{38, 392, 170, 20}, "Save Alpha Channel");
  separatefiles =
      &Add<platform::CheckBox>("separatefiles", Rect{232, 392, 170, 20}, "Separate Files");
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           enablequicksave, quicksavelocal, quicksaveftp, StaticText12, Separator1, StaticText9,
           savedirectory, PushButton2, PushButton3, Separator2, StaticText8, StaticText10,
           StaticText11, prodfiletype, prodfileformat, savealpha, separatefiles}) {
    // The explanation and the folder field were given the small font above and must not lose it
    // here.
    if (c != StaticText12 && c != savedirectory) c->SetFont(kFont);
    c->SetContainer(TabPanel1, kSaveOptions);
  }
}

void PrefsWindow::CreateGeneralPage() {
  autoalpha = &Add<platform::CheckBox>("autoalpha", Rect{38, 52, 364, 20},
                                       "Auto create alpha channel when saving.");
  StaticText13 =
      &Add<platform::StaticText>("StaticText13", Rect{38, 90, 150, 18}, "Mini Window Button 4:");
  // The row is stored as `minibutton4` and passed to ShowButton4 as it is, so the order here has
  // to agree with the numbers that method expects.
  PopupMenu1 = &Add<platform::PopupMenu>(
      "PopupMenu1", Rect{190, 86, 180, 24},
      std::vector<std::string>{"Save Production", "Plinthwick", "Photo-Video"});
  Separator3 = &Add<platform::Separator>("Separator3", Rect{38, 126, 364, 4});
  GroupBox1 = &Add<platform::GroupBox>("GroupBox1", Rect{110, 142, 220, 206}, "Keyboard Shortcuts");
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           autoalpha, StaticText13, PopupMenu1, Separator3, GroupBox1}) {
    c->SetFont(kFont);
    c->SetContainer(TabPanel1, kGeneral);
  }
  // The five shortcut buttons make two separate choices and sit in two containers: ON and OFF in
  // GroupBox1, the modifiers in modifiergroup. SetModifierEnabled can therefore grey the second
  // set while ON and OFF stay usable.
  shortcuton = &Add<platform::RadioButton>("shortcuton", Rect{140, 168, 60, 20}, "ON");
  shortcutoff = &Add<platform::RadioButton>("shortcutoff", Rect{230, 168, 60, 20}, "OFF");
  modifiergroup = &Add<platform::GroupBox>("modifiergroup", Rect{130, 200, 180, 132}, "Modifier");
  for (platform::Control* c :
       std::initializer_list<platform::Control*>{shortcuton, shortcutoff, modifiergroup}) {
    c->SetFont(kSmallFont);
    c->SetContainer(GroupBox1);
  }
  keymodcommand =
      &Add<platform::RadioButton>("keymodcommand", Rect{150, 226, 140, 20}, "Command (Ctrl)");
  keymodcontrol =
      &Add<platform::RadioButton>("keymodcontrol", Rect{150, 254, 140, 20}, "Control (Super)");
  keymodshift = &Add<platform::RadioButton>("keymodshift", Rect{150, 282, 140, 20},
                                            "Control (Super) + Shift");
  // A bare braced list is enough here because all three pointers have the same type.
  for (platform::RadioButton* r : {keymodcommand, keymodcontrol, keymodshift}) {
    r->SetFont(kSmallFont);
    r->SetContainer(modifiergroup);
  }
}

void PrefsWindow::CreateGridsPage() {
  auto label = [this](const char* name, Rect r, const char* text) {
    auto& t = Add<platform::StaticText>(name, r, text);
    t.SetFont(kFont);
    return &t;
  };
  auto number = [this](const char* name, Rect r, int limit) {
    auto& f = Add<platform::EditField>(name, r);
    f.SetFont(kFont);
    // The two opacity fields pass 3, which is just enough for 100.
    f.SetLimitText(limit);
    return &f;
  };
  auto swatch = [this](const char* name, Rect r) {
    auto& s = Add<platform::Rectangle>(name, r);
    // Black is only the starting fill; Rectangle1_Open and Rectangle2_Open replace it with the
    // stored colours.
    s.SetFillColor({0, 0, 0});
    s.SetBorderColor({0, 0, 0});
    s.SetBorderWidth(1);
    return &s;
  };
  StaticText24 = label("StaticText24", Rect{38, 58, 90, 18}, "Grid Color:");
  // Rectangle2 and `gridopac` belong to the main grid, while Rectangle1 and `boxopac` further down
  // belong to the bug grid's box. The numbers do not follow the order on the page, so take care
  // not to swap them.
  Rectangle2 = swatch("Rectangle2", Rect{128, 50, 33, 33});
  StaticText22 = label("StaticText22", Rect{196, 58, 92, 18}, "Grid Opacity:");
  gridopac = number("gridopac", Rect{288, 56, 40, 22}, 3);
  StaticText23 = label("StaticText23", Rect{332, 58, 70, 18}, "%  (1-100)");
  GroupBox3 = &Add<platform::GroupBox>("GroupBox3", Rect{38, 96, 364, 196}, "Bug Grid");
  GroupBox3->SetFont(kFont);
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           StaticText24, Rectangle2, StaticText22, gridopac, StaticText23, GroupBox3})
    c->SetContainer(TabPanel1, kGrids);

  drawbug = &Add<platform::CheckBox>("drawbug", Rect{52, 120, 160, 20}, "Draw Bug Grid");
  drawbug->SetFont(kFont);
  StaticText14 = label("StaticText14", Rect{258, 122, 18, 18}, "X:");
  bugx = number("bugx", Rect{276, 120, 48, 22}, 0);
  StaticText15 = label("StaticText15", Rect{330, 122, 18, 18}, "Y:");
  bugy = number("bugy", Rect{348, 120, 48, 22}, 0);
  StaticText16 = label("StaticText16", Rect{258, 172, 18, 18}, "W:");
  bugw = number("bugw", Rect{276, 170, 48, 22}, 0);
  StaticText17 = label("StaticText17", Rect{330, 172, 18, 18}, "H:");
  bugh = number("bugh", Rect{348, 170, 48, 22}, 0);
  StaticText18 = label("StaticText18", Rect{258, 148, 140, 16}, "(enter as pixels)");
  StaticText18->SetFont(kSmallFont);
  bugasgrid = &Add<platform::RadioButton>("bugasgrid", Rect{52, 150, 60, 20}, "Grid");
  bugasbox = &Add<platform::RadioButton>("bugasbox", Rect{114, 150, 60, 20}, "Box");
  Rectangle1 = swatch("Rectangle1", Rect{136, 186, 33, 33});
  StaticText19 = label("StaticText19", Rect{52, 194, 84, 18}, "Box Color:");
  StaticText20 = label("StaticText20", Rect{52, 240, 84, 18}, "Box Opacity:");
  boxopac = number("boxopac", Rect{136, 238, 40, 22}, 3);
  StaticText21 = label("StaticText21", Rect{180, 240, 70, 18}, "%  (1-100)");
  // Made last of the three but placed third in the row: the buttons start at 52, 114 and 176, 62
  // apart.
  bugasboth = &Add<platform::RadioButton>("bugasboth", Rect{176, 150, 60, 20}, "Both");
  for (platform::RadioButton* r : {bugasgrid, bugasbox, bugasboth}) r->SetFont(kFont);
  bugasgrid->SetValue(true);  // as laid out; the setting comes with the Open events
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           drawbug, StaticText14, bugx, StaticText15, bugy, StaticText16, bugw, StaticText17, bugh,
           StaticText18, bugasgrid, bugasbox, Rectangle1, StaticText19, StaticText20, boxopac,
           StaticText21, bugasboth})
    c->SetContainer(GroupBox3);

  StaticText25 =
      &Add<platform::StaticText>("StaticText25", Rect{38, 302, 364, 130}, kBlackNoteText);
  StaticText25->SetFont(kFont);
  StaticText25->SetMultiline(true);
  StaticText25->SetContainer(TabPanel1, kGrids);
}

// enablequicksave_Open has to come before the Local and FTP handlers, which read its check box to
// decide whether they are enabled. The shortcut buttons and the favourites have no entry here,
// because Event_Open sets them.
void PrefsWindow::RunOpenHandlers() {
  enablequicksave_Open();
  quicksavelocal_Open();
  quicksaveftp_Open();
  savedirectory_Open();
  prodfiletype_Open();
  savealpha_Open();
  prodfileformat_Open();
  separatefiles_Open();
  autoalpha_Open();
  PopupMenu1_Open();
  drawbug_Open();
  bugx_Open();
  bugy_Open();
  bugw_Open();
  bugh_Open();
  bugasgrid_Open();
  bugasbox_Open();
  Rectangle1_Open();
  boxopac_Open();
  gridopac_Open();
  bugasboth_Open();
  Rectangle2_Open();
}

// Each control gets a small function that calls the matching method. These functions hold a plain
// `this`, so they must not be called once the window is gone. A new control needs its line here as
// well as its handler, or the user's changes to it go nowhere.
void PrefsWindow::BindHandlers() {
  PushButton1->Action = [this] { PushButton1_Action(); };
  // The handler's answer is passed back to the control, as it is for the two MouseDown handlers
  // below.
  ListBox1->CellClick = [this](int row, int column, int x, int y) {
    return ListBox1_CellClick(row, column, x, y);
  };
  ListBox1->DoubleClick = [this] { ListBox1_DoubleClick(); };
  BevelButton1->Action = [this] { BevelButton1_Action(); };
  BevelButton2->Action = [this] { BevelButton2_Action(); };
  // Already bound when Event_Open refills the popup, so defaultftp_Change must be able to cope
  // with a change that the user did not make.
  defaultftp->Change = [this] { defaultftp_Change(); };
  enablequicksave->Action = [this] { enablequicksave_Action(); };
  quicksavelocal->Action = [this] { quicksavelocal_Action(); };
  quicksaveftp->Action = [this] { quicksaveftp_Action(); };
  PushButton3->Action = [this] { PushButton3_Action(); };
  prodfiletype->Change = [this] { prodfiletype_Change(); };
  savealpha->Action = [this] { savealpha_Action(); };
  prodfileformat->Change = [this] { prodfileformat_Change(); };
  PushButton2->Action = [this] { PushButton2_Action(); };
  separatefiles->Action = [this] { separatefiles_Action(); };
  shortcuton->Action = [this] { shortcuton_Action(); };
  shortcutoff->Action = [this] { shortcutoff_Action(); };
  keymodcommand->Action = [this] { keymodcommand_Action(); };
  keymodcontrol->Action = [this] { keymodcontrol_Action(); };
  keymodshift->Action = [this] { keymodshift_Action(); };
  autoalpha->Action = [this] { autoalpha_Action(); };
  PopupMenu1->Change = [this] { PopupMenu1_Change(); };
  drawbug->Action = [this] { drawbug_Action(); };
  bugx->TextChange = [this] { bugx_TextChange(); };
  bugy->TextChange = [this] { bugy_TextChange(); };
  bugw->TextChange = [this] { bugw_TextChange(); };
  bugh->TextChange = [this] { bugh_TextChange(); };
  bugasgrid->Action = [this] { bugasgrid_Action(); };
  bugasbox->Action = [this] { bugasbox_Action(); };
  Rectangle1->MouseDown = [this](int x, int y) { return Rectangle1_MouseDown(x, y); };
  boxopac->TextChange = [this] { boxopac_TextChange(); };
  gridopac->TextChange = [this] { gridopac_TextChange(); };
  bugasboth->Action = [this] { bugasboth_Action(); };
  Rectangle2->MouseDown = [this](int x, int y) { return Rectangle2_MouseDown(x, y); };
}

void PrefsWindow::Event_Open() {
  // The favourites have to be read first, because the popup is built from the names in the list.
  FTPGlobals::readftpprefs();
  builddefaultmenu();
  // No row has been clicked yet in the fresh list, so Delete has nothing to act on.
  modrow = -1;
  ImportKSsettings();
}

void PrefsWindow::Event_Activate() {
  // Picks up a change made to the shortcut settings while another window was in front. The other
  // pages are not refreshed on activation.
  ImportKSsettings();
}

bool PrefsWindow::verifyoptions() {
  // With quick save off nothing is required, even if both the folder and the favourite are
  // missing.
  if (!enablequicksave->Value()) return true;
  // Only the selected kind of save is checked. An empty folder stops Done when Local is selected
  // but does not matter with FTP, which asks for a default favourite instead.
  if (quicksavelocal->Value() && savedirectory->Text().empty()) {
    platform::MsgBox(ftp::kNoSaveDirectoryMessage);
    return false;
  }
  if (quicksaveftp->Value() && defaultftp->Text().empty()) {
    platform::MsgBox(ftp::kNoDefaultFavouriteMessage);
    return false;
  }
  return true;
}

void PrefsWindow::PushButton1_Action() {
  // Comes before the checks, so it has taken effect even when Done stops at one of them and the
  // window stays open.
  VXMModule::FixOpacityValues();
  if (!verifyoptions()) return;
  // The favourites file first: when it cannot be written the user is told why and the window
  // stays open with the list as it is, so nothing typed is lost.
  // The window has no other way out, so the user may also leave it with the favourites file as
  // it was (a read-only folder cannot be mended from here).
  std::string error;
  if (!ftp::WriteFavouritesFromWindow(*this, &error)) {
    platform::MessageBoxRequest ask;
    ask.text = ftp::kFavouritesNotSavedMessage + error;
    ask.buttons = {"OK", ftp::kLeaveWithoutFavouritesButton};
    // Answers are numbered from 0, so 1 is the second button, the one that leaves without the
    // favourites. Any other answer returns to the open window, and the user preferences are not
    // written on this press.
    if (platform::ShowMessageBox(ask) != 1) return;
  }
  // Reached when the favourites were written or the user chose to leave without them; the other
  // settings are saved either way. The earlier returns have changed nothing in the preferences
  // file, though the settings in memory already hold the user's changes.
  TheApp().WriteUserPrefs();
  VXMModule::SetPSFront();
  // Kept last, so that no member of the window is used after it has been told to close.
  Close();
}
