/*
 * Runs the full palette: it builds the tabs and controls, keeps the user's choices in the App
 * settings, and turns clicks and shortcut keys into scripts or entry-point calls. Layout and
 * CreateControls make the window, and Event_Open then restores the stored choices. After that a
 * repeating timer looks at the front process, shows either this palette or the mini one, and polls
 * the keyboard. Buttons and shortcuts meet in shared methods such as CreateAlphaChannel and run
 * inside Perform, so that timer ticks can tell when an action is under way and keep out of it.
 */
#include "palette/mainwindow.h"

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/video_formats.h"
#include "app/vxm_module.h"
#include "palette/busy_indication.h"
#include "palette/entry_points.h"
#include "palette/miniwindow.h"
#include "palette/placement.h"
#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "scripts/bridge.h"

using palette::BusyIndication;
using palette::Entries;

namespace {

// mainwindow() reaches the palette through Get. ExistingMainWindow() uses Peek, whose result can
// be null.
platform::Instance<class mainwindow> gPalette;

const platform::Font kFont{"System", 10};

// The tabs of TabPanel1: Main, Extras, Prefs, Info, Mini.
constexpr int kInfoTab = 3;
// Tabs count from zero, so the fifth one is 4.
constexpr int kMiniTab = 4;

// The rows of the Filters popup, in its order, and the script each runs (Blur: with the Blur
// Pixels popup's text).
struct Filter {
  // Both the popup's row and the key by which StoreChoice and ApplyFilter find the filter again,
  // so the text exists in one place only.
  const char* text;
  // A plain function pointer is enough because the lambdas capture nothing. Only the Blur row
  // reads its argument.
  void (*run)(const std::string& blurPixels);
};
// The order is part of the stored settings: App's Filter holds a position in this list, so moving
// a row changes what a saved value selects.
const Filter kFilters[] = {
    {"NTSC Colors", [](const std::string&) { ntsccolors({}); }},
    {"De-interlace Odd", [](const std::string&) { deinterlaceodd({}); }},
    {"De-interlace Even", [](const std::string&) { deinterlaceeven({}); }},
    {"Letter Box", [](const std::string&) { letterbox({}); }},
    {"Blur", [](const std::string& blurPixels) { blur({blurPixels}); }},
};
// blurpref stores the position, not the number shown. The two agree only while the list starts at
// 1 and has no gaps.
const char* const kBlurPixels[] = {"1", "2", "3", "4", "5"};

// The two overloads let StoreChoice and RowTexts work on a list of plain strings as well as on the
// filter table.
const char* TextOf(const char* text) {
  return text;
}
const char* TextOf(const Filter& filter) {
  return filter.text;
}

const char* const kNoDocumentMessage =
    "There are no open documents.  If you wish to batch process a folder, hold down the option "
    "key and click this button again.";

// A stored row is restored only when the popup has it; any other value leaves the popup on the
// row it was made with.
void RestoreRow(platform::PopupMenu& popup, int32_t row) {
  // With the five filters, rows 0 to 4 pass. A stored Filter of 9 arrives here as row 8 and is
  // dropped.
  if (row >= 0 && row < popup.ListCount()) popup.SetListIndex(row);
}

// The Square/Non-Square label of a format popup's row; other rows leave the label alone.
void ShowPixelKind(const platform::PopupMenu& popup, platform::StaticText& label) {
  // The bounds below are fixed row numbers of seven rows each. They have to follow any change in
  // the order or number of the rows that VideoFormatListRows gives.
  const int row = popup.ListIndex();
  if (row >= 2 && row <= 8) label.SetText("Square");
  if (row >= 12 && row <= 18) label.SetText("Non-Square");
}

// The 1-based position of the popup's text in the list; `setting` is left alone for a text
// that is not there.
template <class Row, size_t N>
void StoreChoice(const platform::PopupMenu& popup, const Row (&rows)[N], int32_t& setting) {
  // Choosing "Letter Box", the fourth filter, stores 4, and Event_Open takes 1 off again to select
  // row 3. Counting from 1 leaves 0 free to mean that nothing has been stored.
  const std::string text = popup.Text();
  for (size_t i = 0; i < N; ++i)
    if (platform::StrEq(text, TextOf(rows[i]))) setting = static_cast<int32_t>(i + 1);
}

// N comes from the array itself, so a row added to a table reaches its popup with no count to
// update.
template <class Row, size_t N>
std::vector<std::string> RowTexts(const Row (&rows)[N]) {
  std::vector<std::string> texts;
  for (const Row& r : rows) texts.push_back(TextOf(r));
  return texts;
}

// The script answers in text, and "0" is the one answer taken to mean that no document is open.
bool DocumentOpen() {
  return chkopndoc({}) != "0";
}

}  // namespace

mainwindow::mainwindow() : platform::Window("mainwindow") {}

mainwindow::~mainwindow() = default;

void mainwindow::Layout() {
  SetMenuBar(&TheMenu());
  // Floats over the image host's window and belongs to neither process: showing or clicking
  // it never takes the focus or changes the front process.
  SetFrame(Frame::GlobalFloating);
  SetProcess("");
  SetResizable(false);
  // TabPanel1 is made with the same 220 by 239, so the two sizes have to change together.
  SetWidth(220);
  SetHeight(239);
  SetMinimumSize(64, 64);
  SetMaximumSize(32000, 32000);
  SetTitle("Vexmoor PRO");
  SetBackColor(palette::kRestingColour);
  SetCloseBox(false);
  // Start-up would hide it at once; the timer shows it once the host is in front.
  SetVisibleAtCreation(false);
}

void mainwindow::CreateControls() {
  using platform::Rect;
  // Both format popups are filled from this one list, so a row number means the same format in
  // either of them.
  const std::vector<std::string> formatRows(VideoFormatListRows().begin(),
                                            VideoFormatListRows().end());
  // A page is given for controls put straight on TabPanel1. Those inside a group box leave it at
  // -1 and appear with their box.
  auto on = [](platform::Control& c, platform::Control* container, int page = -1) {
    c.SetFont(kFont);
    c.SetContainer(container, page);
  };

  // Made first because the controls below are put inside it, directly or through a group box. For
  // the same reason a box is made before its contents: its pointer must be set when `on` receives
  // it.
  TabPanel1 =
      &Add<platform::TabPanel>("TabPanel1", Rect{0, 0, 220, 239},
                               std::vector<std::string>{"Main", "Extras", "Prefs", "Info", "Mini"});
  TabPanel1->SetFont(kFont);
  TabPanel1->SetSmallTabs(true);
  TabPanel1->SetAcceptFocus(false);

  // Main
  newimage = &Add<platform::PushButton>("newimage", Rect{117, 75, 83, 20}, "New Image");
  on(*newimage, TabPanel1, 0);
  newimagebox = &Add<platform::GroupBox>("newimagebox", Rect{7, 28, 205, 77}, "Create New Image");
  on(*newimagebox, TabPanel1, 0);
  newimagepop = &Add<platform::PopupMenu>("newimagepop", Rect{18, 46, 182, 20}, formatRows);
  on(*newimagepop, newimagebox);
  // This row stays selected when NewFile is 0 or holds a row the popup does not have.
  newimagepop->SetListIndex(kFirstSquareRow);
  deletealpha = &Add<platform::PushButton>("deletealpha", Rect{119, 133, 83, 20}, "Delete");
  on(*deletealpha, TabPanel1, 0);
  createalpha = &Add<platform::PushButton>("createalpha", Rect{17, 133, 83, 20}, "Create");
  on(*createalpha, TabPanel1, 0);
  alphachannelbox =
      &Add<platform::GroupBox>("alphachannelbox", Rect{7, 111, 205, 55}, "Alpha Channels");
  on(*alphachannelbox, TabPanel1, 0);
  saveprodfilebutton =
      &Add<platform::PushButton>("saveprodfilebutton", Rect{17, 199, 83, 20}, "Production");
  on(*saveprodfilebutton, TabPanel1, 0);
  productionfilebox = &Add<platform::GroupBox>("productionfilebox", Rect{7, 175, 205, 55}, "Save");
  on(*productionfilebox, TabPanel1, 0);

  // Extras
  videostill = &Add<platform::PushButton>("videostill", Rect{117, 90, 83, 20}, "Video Still");
  on(*videostill, TabPanel1, 1);
  videostillbox = &Add<platform::GroupBox>("videostillbox", Rect{7, 28, 205, 93}, "Image Prep");
  on(*videostillbox, TabPanel1, 1);
  vidstillformat = &Add<platform::PopupMenu>("vidstillformat", Rect{18, 46, 182, 20}, formatRows);
  on(*vidstillformat, videostillbox);
  vidstillformat->SetListIndex(kFirstSquareRow);
  filtermenu = &Add<platform::PopupMenu>("filtermenu", Rect{18, 143, 180, 20}, RowTexts(kFilters));
  on(*filtermenu, TabPanel1, 1);
  applyfilterbutton =
      &Add<platform::PushButton>("applyfilterbutton", Rect{115, 172, 83, 20}, "Apply");
  on(*applyfilterbutton, TabPanel1, 1);
  filterbox = &Add<platform::GroupBox>("filterbox", Rect{8, 125, 204, 76}, "Filters");
  on(*filterbox, TabPanel1, 1);

  // Prefs
  standardalpha = &Add<platform::RadioButton>("standardalpha", Rect{20, 46, 80, 20}, "Standard");
  on(*standardalpha, TabPanel1, 2);
  inversealpha = &Add<platform::RadioButton>("inversealpha", Rect{119, 46, 80, 20}, "Inverse");
  on(*inversealpha, TabPanel1, 2);
  prefbox1 = &Add<platform::GroupBox>("prefbox1", Rect{8, 28, 204, 41}, "Alpha Channel Prefs");
  on(*prefbox1, TabPanel1, 2);

  // It belongs to the Save box on page 0, so it shows on Main although it is made after the first
  // Prefs controls.
  PushButton1 = &Add<platform::PushButton>("PushButton1", Rect{119, 199, 83, 20}, "Plinthwick");
  on(*PushButton1, productionfilebox);
  PushButton2 = &Add<platform::PushButton>("PushButton2", Rect{8, 209, 99, 20}, "Zorvane");
  on(*PushButton2, TabPanel1, 1);
  GroupBox1 = &Add<platform::GroupBox>("GroupBox1", Rect{9, 75, 204, 41}, "Zorvane Prefs");
  on(*GroupBox1, TabPanel1, 2);
  vidstillprepared =
      &Add<platform::RadioButton>("vidstillprepared", Rect{21, 93, 80, 20}, "Prepared");
  on(*vidstillprepared, GroupBox1);
  vidstillraw = &Add<platform::RadioButton>("vidstillraw", Rect{120, 93, 80, 20}, "Raw");
  on(*vidstillraw, GroupBox1);
  prepgraphicbutton =
      &Add<platform::PushButton>("prepgraphicbutton", Rect{17, 90, 83, 20}, "Graphic");
  on(*prepgraphicbutton, videostillbox);
  // Made without text. pixelmessage fills it in from the row selected in newimagepop.
  pixelmsgtext = &Add<platform::StaticText>("pixelmsgtext", Rect{18, 75, 92, 20});
  on(*pixelmsgtext, newimagebox);
  pixelmsgtext->SetTextColor({0, 0, 0});
  pixelmsgtext2 = &Add<platform::StaticText>("pixelmsgtext2", Rect{20, 65, 92, 20});
  on(*pixelmsgtext2, videostillbox);
  pixelmsgtext2->SetTextColor({0, 0, 0});
  GroupBox2 = &Add<platform::GroupBox>("GroupBox2", Rect{7, 125, 205, 44}, "HD Safe Grid Prefs");
  on(*GroupBox2, TabPanel1, 2);
  hdsgreg = &Add<platform::RadioButton>("hdsgreg", Rect{23, 144, 80, 20}, "16:9");
  on(*hdsgreg, GroupBox2);
  hdsgsd = &Add<platform::RadioButton>("hdsgsd", Rect{120, 144, 80, 20}, "4:3");
  on(*hdsgsd, GroupBox2);

  // Info. The sixteen lines with the Linux key names fill the box from its caption to the
  // palette's foot, so About stands beside the caption, clear of the list.
  shortcutstext = &Add<platform::StaticText>("shortcutstext", Rect{12, 42, 196, 192},
                                             palette::InitialShortcutsText());
  // Set up without `on`, since this text has a 9-point font of its own.
  shortcutstext->SetContainer(TabPanel1, 3);
  shortcutstext->SetFont({"", 9});
  shortcutstext->SetMultiline(true);
  shortcutstext->SetTextColor({0, 0, 0});
  shortcutsbox =
      &Add<platform::GroupBox>("shortcutsbox", Rect{6, 22, 205, 215}, "Keyboard Shortcuts");
  on(*shortcutsbox, TabPanel1, 3);
  BevelButton1 = &Add<platform::BevelButton>("BevelButton1", Rect{154, 22, 52, 17}, "About");
  on(*BevelButton1, shortcutsbox);

  // The callback captures this window, which owns the socket and so outlives it.
  TCPSocket1 = std::make_unique<platform::HTTPSocket>(this);
  TCPSocket1->PageReceived = [this](const std::string& url, int status,
                                    const platform::InternetHeaders& headers,
                                    const std::string& content) {
    TCPSocket1_PageReceived(url, status, headers, content);
  };

  // Prefs again
  blurpixelspop =
      &Add<platform::PopupMenu>("blurpixelspop", Rect{84, 198, 40, 20}, RowTexts(kBlurPixels));
  on(*blurpixelspop, TabPanel1, 2);
  StaticText1 = &Add<platform::StaticText>("StaticText1", Rect{19, 197, 58, 20}, "Blur Pixels:");
  on(*StaticText1, TabPanel1, 2);
  StaticText1->SetTextColor({0, 0, 0});
  prefbox2 = &Add<platform::GroupBox>("prefbox2", Rect{7, 178, 132, 41}, "Filter Prefs");
  on(*prefbox2, TabPanel1, 2);
  BevelButton2 = &Add<platform::BevelButton>("BevelButton2", Rect{147, 194, 60, 22}, "Advanced");
  on(*BevelButton2, TabPanel1, 2);

  // The action is bound before the repeating mode is set, so a tick has its handler from the
  // start.
  Timer1 = std::make_unique<platform::Timer>(this);
  Timer1->Action = [this] { Timer1_Action(); };
  Timer1->SetPeriod(2);
  Timer1->SetMode(platform::Timer::kModeMultiple);

  PushButton3 = &Add<platform::PushButton>("PushButton3", Rect{113, 209, 99, 20}, "Photo-Video");
  on(*PushButton3, TabPanel1, 1);
  PushButton3->SetHelpTag(kPhotoVideoHelpTag);

  // The events are bound once the design rows are selected, so that making the palette stores
  // no choice over the settings that its Open event restores.
  TabPanel1->Change = [this] { TabPanel1_Change(); };
  // Handlers that run scripts or open windows are wrapped in Perform, which is what OSXTimer asks
  // about through Performing(). Handlers that just record a choice or refresh a text are called
  // directly.
  newimage->Action = [this] { Perform([this] { newimage_Action(); }); };
  newimagepop->Change = [this] { newimagepop_Change(); };
  deletealpha->Action = [this] { Perform([this] { deletealpha_Action(); }); };
  createalpha->Action = [this] { Perform([this] { createalpha_Action(); }); };
  saveprodfilebutton->Action = [this] { Perform([this] { saveprodfilebutton_Action(); }); };
  videostill->Action = [this] { Perform([this] { videostill_Action(); }); };
  vidstillformat->Change = [this] { vidstillformat_Change(); };
  filtermenu->Change = [this] { filtermenu_Change(); };
  applyfilterbutton->Action = [this] { Perform([this] { applyfilterbutton_Action(); }); };
  standardalpha->Action = [this] { standardalpha_Action(); };
  inversealpha->Action = [this] { inversealpha_Action(); };
  PushButton1->Action = [this] { Perform([this] { PushButton1_Action(); }); };
  PushButton2->Action = [this] { Perform([this] { PushButton2_Action(); }); };
  vidstillprepared->Action = [this] { vidstillprepared_Action(); };
  vidstillraw->Action = [this] { vidstillraw_Action(); };
  prepgraphicbutton->Action = [this] { Perform([this] { prepgraphicbutton_Action(); }); };
  hdsgreg->Action = [this] { hdsgreg_Action(); };
  hdsgsd->Action = [this] { hdsgsd_Action(); };
  BevelButton1->Action = [this] { Perform([this] { BevelButton1_Action(); }); };
  blurpixelspop->Change = [this] { blurpixelspop_Change(); };
  BevelButton2->Action = [this] { Perform([this] { BevelButton2_Action(); }); };
  PushButton3->Action = [this] { Perform([this] { PushButton3_Action(); }); };
}

// Handlers

void mainwindow::TabPanel1_Change() {
  const int value = TabPanel1->Value();
  // Rebuilt on each visit, so the list matches the shortcut settings in force at that moment.
  if (value == kInfoTab) SetInfoWindow();
  if (value == kMiniTab) {
    // "Mini" is never left selected: the mini palette replaces this one at the next tick.
    TheApp().miniview = settings::kMiniPalette;
    // This handler never stores kMiniTab in currenttab. If setting the value raises Change again,
    // the nested call therefore sees an ordinary tab, stores it over itself and ends.
    TabPanel1->SetValue(currenttab);
  } else {
    currenttab = value;
  }
}

void mainwindow::newimage_Action() {
  CreateNewFile();
}

void mainwindow::newimagepop_Change() {
  RecordFormatChoice(*newimagepop, TheApp().NewFile);
  pixelmessage();
}

void mainwindow::deletealpha_Action() {
  DeleteAlphaChannel();
}

void mainwindow::createalpha_Action() {
  CreateAlphaChannel();
}

void mainwindow::saveprodfilebutton_Action() {
  // Tested before DocumentOpen, which runs a script: with no save wired, the click does not even
  // ask about the document.
  if (!Entries().saveProductionFile) return;
  if (DocumentOpen()) SaveProductionFile();
}

void mainwindow::videostill_Action() {
  PrepVideoStill();
}

void mainwindow::vidstillformat_Change() {
  RecordFormatChoice(*vidstillformat, TheApp().VideoStill);
  pixelmessage2();
}

void mainwindow::filtermenu_Change() {
  // Only the choice is stored here. The filter runs when Apply or its shortcut calls ApplyFilter.
  StoreChoice(*filtermenu, kFilters, TheApp().Filter);
}

void mainwindow::applyfilterbutton_Action() {
  ApplyFilter();
}

void mainwindow::standardalpha_Action() {
  TheApp().alphapref = 1;
}

void mainwindow::inversealpha_Action() {
  TheApp().alphapref = 2;
}

void mainwindow::PushButton1_Action() {
  if (!Entries().plinthwick) return;
  Plinthwick();
  // Only a title list that is really open keeps the user in this program.
  if (PlinthwickWindowShows()) TheApp().pkopen = true;
}

void mainwindow::PushButton2_Action() {
  grabvideostillbut();
}

void mainwindow::vidstillprepared_Action() {
  TheApp().grabpref = 1;
}

void mainwindow::vidstillraw_Action() {
  TheApp().grabpref = 2;
}

void mainwindow::prepgraphicbutton_Action() {
  prepgraphic();
}

void mainwindow::hdsgreg_Action() {
  TheApp().hdsgpref = 1;
}

void mainwindow::hdsgsd_Action() {
  TheApp().hdsgpref = 2;
}

void mainwindow::BevelButton1_Action() {
  VXMModule::SetVXMFront();
  if (Entries().showAbout) Entries().showAbout();
}

void mainwindow::TCPSocket1_PageReceived(const std::string& url, int status,
                                         const platform::InternetHeaders&,
                                         const std::string& content) {
  // A page that arrives before the entry point is set is dropped.
  if (Entries().updatePageReceived) Entries().updatePageReceived(url, status, content);
}

void mainwindow::blurpixelspop_Change() {
  StoreChoice(*blurpixelspop, kBlurPixels, TheApp().blurpref);
}

void mainwindow::BevelButton2_Action() {
  // Returning here keeps this program from coming to the front with no window to show.
  if (!Entries().showAdvancedPreferences) return;
  Entries().showAdvancedPreferences();
  VXMModule::SetVXMFront();
}

void mainwindow::Timer1_Action() {
  OSXTimer();
}

void mainwindow::PushButton3_Action() {
  // The key is read while the click is handled. A plain click converts the open document, and a
  // click with Option held opens the window for a folder instead.
  if (!platform::Keyboard::AsyncOptionKey()) {
    photovideoaction();
    return;
  }
  if (!Entries().showPhotoVideoWindow) return;
  Entries().showPhotoVideoWindow();
  VXMModule::SetVXMFront();
  // Hidden at once, without waiting for a tick. OSXTimer brings the palette back when the host is
  // in front again and the full palette is the chosen one.
  Hide();
}

// Window events

void mainwindow::Event_Open() {
  // Layout left the process empty. The creator set here is the same one that OSXTimer looks for in
  // the front process.
  SetFloaterProcess(platform::kHostCreator);
  // The window's size goes into the placement, so Layout must have set it by now.
  const palette::Position at = palette::PlaceFromStored(TheApp().windowposition, Width(), Height());
  SetLeft(at.left);
  SetTop(at.top);

  // Each restored choice raises its control's event, which stores the choice again.
  const App& app = TheApp();
  // The two format settings are used as popup rows just as they stand, while Filter and blurpref
  // count from 1 and need the subtraction. A stored Filter of 5 selects row 4, Blur.
  if (app.NewFile != 0) RestoreRow(*newimagepop, app.NewFile);
  if (app.VideoStill != 0) RestoreRow(*vidstillformat, app.VideoStill);
  if (app.Filter != 0) RestoreRow(*filtermenu, app.Filter - 1);
  // Zero means not yet chosen and selects the first button, here and in the two pairs below. Any
  // value other than 0 or 1 selects the second, so a stored 7 shows as Inverse and its event then
  // stores 2.
  if (app.alphapref == 0 || app.alphapref == 1)
    standardalpha->SetValue(true);
  else
    inversealpha->SetValue(true);
  if (app.blurpref != 0) RestoreRow(*blurpixelspop, app.blurpref - 1);
  if (app.grabpref == 0 || app.grabpref == 1)
    vidstillprepared->SetValue(true);
  else
    vidstillraw->SetValue(true);
  if (app.hdsgpref == 0 || app.hdsgpref == 1)
    hdsgreg->SetValue(true);
  else
    hdsgsd->SetValue(true);
  // Called outright because a popup whose setting was 0 or out of range has raised no event, and
  // its label would otherwise stay empty.
  pixelmessage();
  pixelmessage2();
}

void mainwindow::Event_Close() {
  // Written as text by PositionText, for PlaceFromStored to read at the next opening.
  TheApp().windowposition = palette::PositionText(Left(), Top());
}

// Methods

void mainwindow::ApplyFilter() {
  const BusyIndication busy(*this);
  // The popups decide, not the stored settings. A text that matches no filter ends the method
  // without running a script.
  const std::string filter = filtermenu->Text();
  for (const Filter& f : kFilters)
    if (platform::StrEq(filter, f.text)) f.run(blurpixelspop->Text());
}

void mainwindow::CreateAlphaChannel() {
  // Also keeps the mini palette's alpha button pressed until the method ends. The shortcut comes
  // through here too, so it shows the same sign.
  const BusyIndication busy(*this, miniwindow().alphabutton);
  // The radio buttons decide, not the stored setting.
  if (standardalpha->Value())
    mkalpha({});
  else if (inversealpha->Value())
    mkialpha({});
}

void mainwindow::CreateNewFile() {
  if (Entries().createNewFile) Entries().createNewFile(*this);
}

void mainwindow::DeleteAlphaChannel() {
  const BusyIndication busy(*this);
  dltalpha({});
}

void mainwindow::OSXTimer() {
  // A tick that comes while an action runs (inside a nested loop) starts nothing.
  if (Performing()) return;
  // Made at the first tick that gets this far and then reused. GetFrontProcess is called again at
  // each such tick, so that MacCreator describes the process in front now.
  if (!activeapp) activeapp = std::make_unique<platform::ProcessMBS>();
  activeapp->GetFrontProcess();
  // Leaving here skips the keyboard as well, so keys typed in another program start nothing. A key
  // released meanwhile is armed again at the first tick that finds the host back in front.
  if (!platform::StrEq(activeapp->MacCreator(), platform::kHostCreator)) {
    SetVisible(false);
    miniwindow().SetVisible(false);
    return;
  }
  // The chosen palette is shown before the other is hidden, so there is no moment with neither. A
  // setting that is neither value leaves both windows as they are.
  const int32_t miniview = TheApp().miniview;
  if (miniview == settings::kFullPalette) {
    SetVisible(true);
    miniwindow().SetVisible(false);
  } else if (miniview == settings::kMiniPalette) {
    miniwindow().SetVisible(true);
    SetVisible(false);
  }
  Keyboardshortcuts();
}

void mainwindow::PrepVideoStill() {
  if (Entries().prepVideoStill) Entries().prepVideoStill(*this);
}

void mainwindow::SaveProductionFile() {
  if (Entries().saveProductionFile) Entries().saveProductionFile(*this);
}

void mainwindow::Keyboardshortcuts() {
  // A row fires once per press of its key: it is armed again once the key is up, whatever the
  // settings and the modifiers say meanwhile.
  const auto& rows = palette::ShortcutRows();
  // fired_ runs parallel to ShortcutRows by index, so it needs an element for each row of that
  // table.
  for (size_t i = 0; i < rows.size(); ++i)
    if (fired_[i] && !platform::Keyboard::AsyncKeyDown(rows[i].key)) fired_[i] = false;

  const App& app = TheApp();
  if (app.shortcutkeys != 1) return;
  // A modkey outside the three key sets polls nothing.
  switch (app.modkey) {
    case settings::kCommandKeys:
      CommandShortcuts();
      break;
    case settings::kControlKeys:
      ControlShortcuts();
      break;
    case settings::kControlShiftKeys:
      controlshiftshortcuts();
      break;
    default:
      break;
  }
}

// Shared by the button and the shortcut. In this class only the button's handler goes on to set
// pkopen.
void mainwindow::Plinthwick() {
  if (Entries().plinthwick) Entries().plinthwick(*this);
}

void mainwindow::grabvideostillbut() {
  if (!Entries().showCaptureWindow) return;
  // Set before the window is shown, because the window's Open event clears pkopen when it is first
  // created. Setting it afterwards would undo that.
  TheApp().pkopen = true;
  VXMModule::SetVXMFront();
  Entries().showCaptureWindow();
}

void mainwindow::prepgraphic() {
  if (Entries().prepGraphic) Entries().prepGraphic(*this);
}

void mainwindow::pixelmessage() {
  ShowPixelKind(*newimagepop, *pixelmsgtext);
}

void mainwindow::pixelmessage2() {
  ShowPixelKind(*vidstillformat, *pixelmsgtext2);
}

void mainwindow::CommandShortcuts() {
  // The table is dereferenced without a test, here and in the two methods below, so TableFor must
  // know all three key sets.
  PollShortcuts(*palette::TableFor(settings::kCommandKeys));
}

void mainwindow::ControlShortcuts() {
  PollShortcuts(*palette::TableFor(settings::kControlKeys));
}

void mainwindow::controlshiftshortcuts() {
  PollShortcuts(*palette::TableFor(settings::kControlShiftKeys));
}

void mainwindow::SetInfoWindow() {
  const App& app = TheApp();
  // When there is no text for these settings, the list keeps what it showed before.
  if (auto text = palette::ShortcutListText(app.shortcutkeys, app.modkey))
    shortcutstext->SetText(*text);
}

void mainwindow::photovideoaction() {
  // Comes before the document test, so that without a converter there is neither a script call nor
  // a message.
  if (!Entries().photoVideoQuickRun) return;
  if (DocumentOpen()) {
    Entries().photoVideoQuickRun();
    return;
  }
  VXMModule::SetVXMFront();
  // Under Perform, OSXTimer ignores its ticks while the message is up and would not hide the
  // palette, so it is hidden by hand. A tick after the action shows it again once the host is in
  // front.
  Hide();
  platform::MsgBox(kNoDocumentMessage);
  VXMModule::SetPSFront();
}

void mainwindow::PollShortcuts(const palette::ShortcutTable& table) {
  // All gate keys must be in the state the table asks for, or none of its rows is looked at. An
  // entry whose `down` is false demands that its key be up: with Shift there, holding Shift would
  // block the whole table.
  for (size_t g = 0; g < table.gate.size(); ++g)
    if (palette::ModifierDown(table.gate[g]) != table.down[g]) return;
  const auto& rows = palette::ShortcutRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Read afresh for each row, since an action started by an earlier row can last long enough for
    // the modifier to be released.
    if (!palette::ModifierDown(table.row)) continue;
    // A key held for 50 polls passes this test at the first and is skipped at the other 49,
    // because Keyboardshortcuts clears fired_ only when the key is up.
    if (!platform::Keyboard::AsyncKeyDown(rows[i].key) || fired_[i]) continue;
    // Set before the action starts, so the press is used up even if the action fails or has no
    // entry point.
    fired_[i] = true;
    if (!Wired(rows[i].op)) continue;  // not even the busy colour
    Perform([this, &row = rows[i]] {
      // ApplyFilter and the alpha methods make their own BusyIndication. Operations such as
      // DeinterlaceOdd have none in RunShortcut, so for them the red strip depends on the row's
      // `busy` flag.
      if (!row.busy) {
        RunShortcut(row.op);
        return;
      }
      const BusyIndication busy(*this);
      RunShortcut(row.op);
    });
  }
}

// An entry point counts as wired once its std::function holds something to call. Operations that
// only run a script need none and take the default. One that gains an entry point needs a case
// here, or its key could show the busy colour and then do nothing.
bool mainwindow::Wired(palette::ShortcutOp op) const {
  using Op = palette::ShortcutOp;
  const palette::EntryPoints& entries = Entries();
  switch (op) {
    case Op::NewImage:
      return static_cast<bool>(entries.createNewFile);
    case Op::VideoStill:
      return static_cast<bool>(entries.prepVideoStill);
    case Op::Graphic:
      return static_cast<bool>(entries.prepGraphic);
    case Op::Save:
      return static_cast<bool>(entries.saveProductionFile);
    case Op::Plinthwick:
      return static_cast<bool>(entries.plinthwick);
    case Op::Zorvane:
      return static_cast<bool>(entries.showCaptureWindow);
    case Op::PhotoVideo:
      return static_cast<bool>(entries.photoVideoQuickRun);
    default:
      return true;
  }
}

// Returning the calls compiles only because they return void, so a script that began to return a
// value would need its case rewritten. An operation without a case would silently do nothing.
void mainwindow::RunShortcut(palette::ShortcutOp op) {
  using Op = palette::ShortcutOp;
  switch (op) {
    case Op::NewImage:
      return CreateNewFile();
    case Op::CreateAlpha:
      return CreateAlphaChannel();
    case Op::DeleteAlpha:
      return DeleteAlphaChannel();
    // Goes straight to the save, without the DocumentOpen test that the button's handler makes
    // first.
    case Op::Save:
      return SaveProductionFile();
    case Op::VideoStill:
      return PrepVideoStill();
    case Op::Filter:
      return ApplyFilter();
    case Op::DeinterlaceOdd:
      return deinterlaceodd({});
    case Op::DeinterlaceEven:
      return deinterlaceeven({});
    case Op::Blur:
      // Takes the amount from the Prefs popup as it stands, whatever filter is selected on Extras.
      return blur({blurpixelspop->Text()});
    case Op::LetterBox:
      return letterbox({});
    case Op::NtscColors:
      return ntsccolors({});
    case Op::Plinthwick:
      return Plinthwick();
    case Op::Zorvane:
      return grabvideostillbut();
    case Op::Graphic:
      return prepgraphic();
    case Op::PhotoVideo:
      return photovideoaction();
  }
}

void mainwindow::ShowError(const std::string& message) {
  // TellUser puts the host back in front after the message, which the palettes need in order to be
  // shown again.
  palette::TellUser(message);
}

// The getter, and what the shell asks of the palette.

class mainwindow& mainwindow() {
  return gPalette.Get();
}

// The function mainwindow hides the class of the same name, so the type has to be written with
// `class` here. Callers must test the result for null.
class mainwindow* ExistingMainWindow() {
  return gPalette.Peek();
}

bool PlinthwickWindowShows() {
  // A title list that exists but is hidden does not count.
  for (platform::Window* w : platform::AllWindows())
    if (platform::StrEq(w->ClassName(), "plinthwickwindow") && w->Visible()) return true;
  return false;
}

bool PalettePosition(std::string& position) {
  // Looks only for a palette that already exists. Without one, `position` keeps its old value and
  // the result is false.
  const class mainwindow* palette = ExistingMainWindow();
  if (!palette) return false;
  position = palette::PositionText(palette->Left(), palette->Top());
  return true;
}
