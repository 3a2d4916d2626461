// The General, Grids and Save Options pages of the Advanced Preferences window: each control
// shows its setting when the window opens and writes it at once when the user changes it.
#include <algorithm>

#include "app/app.h"
#include "ftp/prefswindow.h"
#include "palette/miniwindow.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "save/production_files.h"

namespace {

// Each stored channel is held to 0-255 before it is narrowed to a byte. A setting of 300 therefore
// gives 255 and one of -5 gives 0, where a bare cast would wrap 300 round to 44.
platform::Color ColorOf(int32_t r, int32_t g, int32_t b) {
  auto channel = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  return {channel(r), channel(g), channel(b)};
}

// An opacity field shows 100 for an opacity never set.
std::string OpacityText(int32_t opacity) {
  // Zero is read as "not set", so a stored 0 and a stored 100 look the same in the field. Only the
  // text is formed here; the setting itself stays 0.
  return opacity == 0 ? "100" : platform::FormatInt(opacity);
}

// A typed number: its leading whole number, held within 32 bits.
int32_t Typed(const platform::EditField& field) {
  return platform::LeadingWholeNumber(field.Text());
}

}  // namespace

// Save Options.

void PrefsWindow::SetQuickSaveChoicesEnabled(bool on) {
  // Greys or wakes the two choices without touching which one is selected or `quicksavetype`, so
  // the earlier choice is still there when quick save is turned on again.
  quicksavelocal->SetEnabled(on);
  quicksaveftp->SetEnabled(on);
}

void PrefsWindow::enablequicksave_Open() {
  // Only a stored 1 ticks the box. Any other number shows it unticked and stays stored until the
  // user clicks.
  enablequicksave->SetValue(TheApp().enablequicksave == 1);
}

void PrefsWindow::enablequicksave_Action() {
  SetQuickSaveChoicesEnabled(enablequicksave->Value());
  TheApp().enablequicksave = enablequicksave->Value() ? 1 : 0;
}

void PrefsWindow::quicksavelocal_Open() {
  // This reads the check box and not the setting, so enablequicksave_Open has to run first;
  // RunOpenHandlers calls them in that order.
  quicksavelocal->SetEnabled(enablequicksave->Value());
  if (TheApp().quicksavetype == 0) quicksavelocal->SetValue(true);
}

void PrefsWindow::quicksavelocal_Action() {
  TheApp().quicksavetype = 0;
}

void PrefsWindow::quicksaveftp_Open() {
  quicksaveftp->SetEnabled(enablequicksave->Value());
  if (TheApp().quicksavetype == 1) quicksaveftp->SetValue(true);
}

void PrefsWindow::quicksaveftp_Action() {
  TheApp().quicksavetype = 1;
}

void PrefsWindow::savedirectory_Open() {
  savedirectory->SetText(save::FolderText(TheApp().defaultsavedir));
}

// The setting takes the folder just as the picker returned it, while the field shows what
// save::FolderText makes of it. An empty answer means no folder was chosen, and then both are left
// alone.
void PrefsWindow::PushButton3_Action() {
  const std::string folder =
      platform::SelectFolder(save::kDefaultSaveFolderPrompt, TheApp().defaultsavedir);
  if (folder.empty()) return;
  TheApp().defaultsavedir = folder;
  savedirectory->SetText(save::FolderText(folder));
}

// The field has to be emptied along with the setting because verifyoptions looks at the field.
// With quick save on and Local selected, Done is then refused until a folder is selected.
void PrefsWindow::PushButton2_Action() {
  TheApp().defaultsavedir.clear();
  savedirectory->SetText("");
}

// A stored row the popup does not have (a damaged preferences file) selects no row, and the
// setting is kept until the user picks one.
void PrefsWindow::prodfiletype_Open() {
  prodfiletype->SetListIndex(-1);
  prodfiletype->SetListIndex(TheApp().savefiletype);
}

void PrefsWindow::prodfiletype_Change() {
  // A row of -1 means nothing is selected. Without the test, the SetListIndex(-1) used to clear
  // the popup could end up stored as a file type if it reached this handler.
  if (prodfiletype->ListIndex() >= 0) TheApp().savefiletype = prodfiletype->ListIndex();
}

void PrefsWindow::prodfileformat_Open() {
  prodfileformat->SetListIndex(-1);
  prodfileformat->SetListIndex(TheApp().savefileformat);
}

void PrefsWindow::prodfileformat_Change() {
  if (prodfileformat->ListIndex() >= 0) TheApp().savefileformat = prodfileformat->ListIndex();
}

void PrefsWindow::savealpha_Open() {
  savealpha->SetValue(TheApp().defaultalpha == 1);
}

void PrefsWindow::savealpha_Action() {
  TheApp().defaultalpha = savealpha->Value() ? 1 : 0;
  // Separate files are offered only together with an alpha channel. Greying the box keeps its tick
  // and `defaultsepfiles`, so both return unchanged when alpha is ticked again.
  separatefiles->SetEnabled(savealpha->Value());
}

void PrefsWindow::separatefiles_Open() {
  separatefiles->SetValue(TheApp().defaultsepfiles == 1);
  // This tests the setting, not the savealpha box, so it does not depend on savealpha_Open having
  // run. Both use the same test for 1 and so agree.
  separatefiles->SetEnabled(TheApp().defaultalpha == 1);
}

void PrefsWindow::separatefiles_Action() {
  TheApp().defaultsepfiles = separatefiles->Value() ? 1 : 0;
}

// General.

void PrefsWindow::autoalpha_Open() {
  autoalpha->SetValue(TheApp().autoalpha == 1);
}

void PrefsWindow::autoalpha_Action() {
  TheApp().autoalpha = autoalpha->Value() ? 1 : 0;
}

void PrefsWindow::PopupMenu1_Open() {
  PopupMenu1->SetListIndex(-1);
  PopupMenu1->SetListIndex(TheApp().minibutton4);
}

void PrefsWindow::PopupMenu1_Change() {
  if (PopupMenu1->ListIndex() < 0) return;
  TheApp().minibutton4 = PopupMenu1->ListIndex();
  // The mini window is told at once, without waiting for Done.
  miniwindow().ShowButton4(TheApp().minibutton4);
}

void PrefsWindow::SetModifierEnabled(bool on) {
  // The group's choices are greyed with it, their choice kept.
  modifiergroup->SetEnabled(on);
  for (platform::RadioButton* r : {keymodcommand, keymodcontrol, keymodshift}) r->SetEnabled(on);
}

void PrefsWindow::shortcuton_Action() {
  // Skipping the whole handler loses nothing during an import, because ImportKSsettings calls
  // SetModifierEnabled itself.
  if (importing_) return;
  SetModifierEnabled(true);
  TheApp().shortcutkeys = 1;
}

void PrefsWindow::shortcutoff_Action() {
  if (importing_) return;
  SetModifierEnabled(false);
  TheApp().shortcutkeys = 0;
}

// The three modifier handlers store 0 for Command, 1 for Control and 2 for Control with Shift. The
// switch in ImportKSsettings reads the same numbers back, so change both together.
void PrefsWindow::keymodcommand_Action() {
  if (!importing_) TheApp().modkey = 0;
}

void PrefsWindow::keymodcontrol_Action() {
  if (!importing_) TheApp().modkey = 1;
}

void PrefsWindow::keymodshift_Action() {
  if (!importing_) TheApp().modkey = 2;
}

// This runs at opening and again at each activation, when the handlers are already bound. That is
// why it needs a flag, while the _Open handlers, run before binding, need none.
void PrefsWindow::ImportKSsettings() {
  // Showing the settings changes none of them.
  importing_ = true;
  // Any number but 0 counts as on here, unlike the check boxes, which ask for exactly 1.
  const bool on = TheApp().shortcutkeys != 0;
  (on ? shortcuton : shortcutoff)->SetValue(true);
  SetModifierEnabled(on);
  switch (TheApp().modkey) {
    case 0:
      keymodcommand->SetValue(true);
      break;
    case 1:
      keymodcontrol->SetValue(true);
      break;
    case 2:
      keymodshift->SetValue(true);
      break;
    default:
      // An unknown modifier number selects nothing, so the buttons stay as they were and the
      // stored number is kept.
      break;
  }
  // Cleared only after the last SetValue. Left set, it would make the five shortcut handlers
  // ignore the user's clicks.
  importing_ = false;
}

// Grids.

void PrefsWindow::drawbug_Open() {
  drawbug->SetValue(TheApp().bugbool == 1);
}

void PrefsWindow::drawbug_Action() {
  TheApp().bugbool = drawbug->Value() ? 1 : 0;
}

void PrefsWindow::bugx_Open() {
  bugx->SetText(platform::FormatInt(TheApp().bugx));
}
void PrefsWindow::bugx_TextChange() {
  // The setting follows each change of the text, so a half-typed number is stored too: typing 120
  // passes through 1 and 12. The other three bug grid fields work the same way.
  TheApp().bugx = Typed(*bugx);
}
void PrefsWindow::bugy_Open() {
  bugy->SetText(platform::FormatInt(TheApp().bugy));
}
void PrefsWindow::bugy_TextChange() {
  TheApp().bugy = Typed(*bugy);
}
void PrefsWindow::bugw_Open() {
  bugw->SetText(platform::FormatInt(TheApp().bugw));
}
void PrefsWindow::bugw_TextChange() {
  TheApp().bugw = Typed(*bugw);
}
void PrefsWindow::bugh_Open() {
  bugh->SetText(platform::FormatInt(TheApp().bugh));
}
void PrefsWindow::bugh_TextChange() {
  TheApp().bugh = Typed(*bugh);
}

// `bugtype` is 0 for Grid, 1 for Box and 2 for Both, and each _Open handler selects only its own
// button. With any other number none of them acts, and Grid stays selected as CreateGridsPage left
// it.
void PrefsWindow::bugasgrid_Open() {
  if (TheApp().bugtype == 0) bugasgrid->SetValue(true);
}
void PrefsWindow::bugasgrid_Action() {
  TheApp().bugtype = 0;
}
void PrefsWindow::bugasbox_Open() {
  if (TheApp().bugtype == 1) bugasbox->SetValue(true);
}
void PrefsWindow::bugasbox_Action() {
  TheApp().bugtype = 1;
}
void PrefsWindow::bugasboth_Open() {
  if (TheApp().bugtype == 2) bugasboth->SetValue(true);
}
void PrefsWindow::bugasboth_Action() {
  TheApp().bugtype = 2;
}

void PrefsWindow::boxopac_Open() {
  boxopac->SetText(OpacityText(TheApp().boxopacity));
}
void PrefsWindow::boxopac_TextChange() {
  // Stored as typed, with no range check at this point, so 250 is held as 250 during editing.
  // PushButton1_Action calls FixOpacityValues before the preferences are written.
  TheApp().boxopacity = Typed(*boxopac);
}
void PrefsWindow::gridopac_Open() {
  gridopac->SetText(OpacityText(TheApp().gridopacity));
}
void PrefsWindow::gridopac_TextChange() {
  TheApp().gridopacity = Typed(*gridopac);
}

void PrefsWindow::Rectangle1_Open() {
  const App& a = TheApp();
  // The window keeps its own copy of the colour, from which the picker later starts.
  bugcolor = ColorOf(a.boxr, a.boxg, a.boxb);
  Rectangle1->SetFillColor(bugcolor);
}

void PrefsWindow::Rectangle2_Open() {
  const App& a = TheApp();
  gridcolor = ColorOf(a.gridr, a.gridg, a.gridb);
  Rectangle2->SetFillColor(gridcolor);
}

// Keeps the window's copy, the swatch and the three settings in step. The copy was held to 0-255
// when the page opened, so a stored channel of 300 becomes 255 here even when the picker is
// cancelled.
void PrefsWindow::PickColor(platform::Color& color, platform::Rectangle& swatch, int32_t& r,
                            int32_t& g, int32_t& b) {
  // A cancelled picker leaves the colour as it was, which is then stored again.
  platform::SelectColor(color, "Select a Color");
  swatch.SetFillColor(color);
  r = color.r;
  g = color.g;
  b = color.b;
}

bool PrefsWindow::Rectangle1_MouseDown(int x, int y) {
  App& a = TheApp();
  PickColor(bugcolor, *Rectangle1, a.boxr, a.boxg, a.boxb);
  return false;
}

bool PrefsWindow::Rectangle2_MouseDown(int x, int y) {
  App& a = TheApp();
  PickColor(gridcolor, *Rectangle2, a.gridr, a.gridg, a.gridb);
  return false;
}
