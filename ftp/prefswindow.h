#pragma once
#include <cstdint>
#include <string>

#include "ftp/favourites.h"
#include "platform/controls.h"
#include "platform/variant.h"
#include "platform/window.h"

// The Advanced Preferences window: the FTP favourites, quick save and the default save
// settings, the grids and the bug grid, the keyboard shortcuts, automatic alpha and the mini
// palette's fourth button. Every control but the favourites writes its setting into the
// application object at once; the favourites live in the window until "Done", its only way
// out, writes them and the user preferences. Made afresh each time it is opened.
class PrefsWindow : public platform::Window {
 public:
  PrefsWindow();

  // The row of ListBox1 last clicked, which Delete removes; -1 for none.
  int32_t modrow = -1;
  // The default favourite's name, kept while defaultftp is emptied and refilled (`default`).
  std::string default_;
  // The colours the two swatches show.
  platform::Color gridcolor;
  platform::Color bugcolor;

  // Controls, in creation order.
  platform::PushButton* PushButton1 = nullptr;  // "Done"
  platform::TabPanel* TabPanel1 = nullptr;
  // FTP Options.
  platform::GroupBox* GroupBox2 = nullptr;  // "Server Info"
  platform::StaticText* StaticText6 = nullptr;
  platform::EditField* favoritename = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::EditField* ServerEditField = nullptr;
  platform::StaticText* StaticText2 = nullptr;
  platform::EditField* ServerPathEditField = nullptr;
  platform::StaticText* StaticText3 = nullptr;
  platform::EditField* LoginIDEditField = nullptr;
  platform::StaticText* StaticText4 = nullptr;
  platform::EditField* PasswordEditField = nullptr;
  platform::BevelButton* BevelButton1 = nullptr;  // "Add to Favorites"
  platform::StaticText* StaticText5 = nullptr;
  platform::BevelButton* BevelButton2 = nullptr;  // "Delete"
  platform::ListBox* ListBox1 = nullptr;
  platform::StaticText* StaticText7 = nullptr;
  platform::PopupMenu* defaultftp = nullptr;
  // Save Options.
  platform::CheckBox* enablequicksave = nullptr;
  platform::RadioButton* quicksavelocal = nullptr;
  platform::RadioButton* quicksaveftp = nullptr;
  platform::StaticText* StaticText12 = nullptr;
  platform::Separator* Separator1 = nullptr;
  platform::StaticText* StaticText9 = nullptr;
  platform::EditField* savedirectory = nullptr;
  platform::PushButton* PushButton2 = nullptr;  // "Clear"
  platform::PushButton* PushButton3 = nullptr;  // "Select"
  platform::Separator* Separator2 = nullptr;
  platform::StaticText* StaticText8 = nullptr;
  platform::StaticText* StaticText10 = nullptr;
  platform::PopupMenu* prodfiletype = nullptr;
  platform::StaticText* StaticText11 = nullptr;
  platform::PopupMenu* prodfileformat = nullptr;
  platform::CheckBox* savealpha = nullptr;
  platform::CheckBox* separatefiles = nullptr;
  // General.
  platform::CheckBox* autoalpha = nullptr;
  platform::StaticText* StaticText13 = nullptr;
  platform::PopupMenu* PopupMenu1 = nullptr;
  platform::Separator* Separator3 = nullptr;
  platform::GroupBox* GroupBox1 = nullptr;  // "Keyboard Shortcuts"
  platform::RadioButton* shortcuton = nullptr;
  platform::RadioButton* shortcutoff = nullptr;
  platform::GroupBox* modifiergroup = nullptr;
  platform::RadioButton* keymodcommand = nullptr;
  platform::RadioButton* keymodcontrol = nullptr;
  platform::RadioButton* keymodshift = nullptr;
  // Grids.
  platform::StaticText* StaticText24 = nullptr;
  platform::Rectangle* Rectangle2 = nullptr;  // the grid colour
  platform::StaticText* StaticText22 = nullptr;
  platform::EditField* gridopac = nullptr;
  platform::StaticText* StaticText23 = nullptr;
  platform::GroupBox* GroupBox3 = nullptr;  // "Bug Grid"
  platform::CheckBox* drawbug = nullptr;
  platform::StaticText* StaticText14 = nullptr;
  platform::EditField* bugx = nullptr;
  platform::StaticText* StaticText15 = nullptr;
  platform::EditField* bugy = nullptr;
  platform::StaticText* StaticText16 = nullptr;
  platform::EditField* bugw = nullptr;
  platform::StaticText* StaticText17 = nullptr;
  platform::EditField* bugh = nullptr;
  platform::StaticText* StaticText18 = nullptr;
  platform::RadioButton* bugasgrid = nullptr;
  platform::RadioButton* bugasbox = nullptr;
  platform::Rectangle* Rectangle1 = nullptr;  // the bug box colour
  platform::StaticText* StaticText19 = nullptr;
  platform::StaticText* StaticText20 = nullptr;
  platform::EditField* boxopac = nullptr;
  platform::StaticText* StaticText21 = nullptr;
  platform::RadioButton* bugasboth = nullptr;
  platform::StaticText* StaticText25 = nullptr;

  // Handlers.
  void PushButton1_Action();
  bool ListBox1_CellClick(int row, int column, int x, int y);
  void ListBox1_DoubleClick();
  void BevelButton1_Action();
  void BevelButton2_Action();
  void defaultftp_Change();
  void enablequicksave_Open();
  void enablequicksave_Action();
  void quicksavelocal_Open();
  void quicksavelocal_Action();
  void quicksaveftp_Open();
  void quicksaveftp_Action();
  void savedirectory_Open();
  void PushButton3_Action();
  void prodfiletype_Open();
  void prodfiletype_Change();
  void savealpha_Open();
  void savealpha_Action();
  void prodfileformat_Open();
  void prodfileformat_Change();
  void PushButton2_Action();
  void separatefiles_Open();
  void separatefiles_Action();
  void shortcuton_Action();
  void shortcutoff_Action();
  void keymodcommand_Action();
  void keymodcontrol_Action();
  void keymodshift_Action();
  void autoalpha_Open();
  void autoalpha_Action();
  void PopupMenu1_Open();
  void PopupMenu1_Change();
  void drawbug_Open();
  void drawbug_Action();
  void bugx_Open();
  void bugx_TextChange();
  void bugy_Open();
  void bugy_TextChange();
  void bugw_Open();
  void bugw_TextChange();
  void bugh_Open();
  void bugh_TextChange();
  void bugasgrid_Open();
  void bugasgrid_Action();
  void bugasbox_Open();
  void bugasbox_Action();
  void Rectangle1_Open();
  bool Rectangle1_MouseDown(int x, int y);
  void boxopac_Open();
  void boxopac_TextChange();
  void gridopac_Open();
  void gridopac_TextChange();
  void bugasboth_Open();
  void bugasboth_Action();
  void Rectangle2_Open();
  bool Rectangle2_MouseDown(int x, int y);
  void Event_Activate() override;
  void Event_Open() override;
  // Refills defaultftp from the list's names and selects the one named `default_`.
  void builddefaultmenu();
  // True when the quick-save options are complete; otherwise says what is missing.
  bool verifyoptions();
  // Sets the shortcut and modifier choices from the settings.
  void ImportKSsettings();

  // The favourite in the five fields.
  ftp::Favourite Fields() const;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // the window answers no menu command of its own

 private:
  void CreateFtpPage();
  void CreateSavePage();
  void CreateGeneralPage();
  void CreateGridsPage();
  void BindHandlers();
  void RunOpenHandlers();
  void SetModifierEnabled(bool on);
  void SetQuickSaveChoicesEnabled(bool on);
  // Picks a swatch's colour and stores it in the three settings.
  void PickColor(platform::Color& color, platform::Rectangle& swatch, int32_t& r, int32_t& g,
                 int32_t& b);

  // While ImportKSsettings sets the choices, their handlers leave the settings alone.
  bool importing_ = false;
};

// The getter: the one window, created and shown on first use.
class PrefsWindow& PrefsWindow();
// The window when it exists, without ever creating one.
class PrefsWindow* ExistingPrefsWindow();

// The messages of the window.
namespace ftp {
inline constexpr const char* kNoSaveDirectoryMessage =
    "You must select a Default Save Directory with the local quick save option enabled.";
inline constexpr const char* kNoDefaultFavouriteMessage =
    "You must select a Default FTP Favorite with the ftp quick save option enabled.";
inline constexpr const char* kNameInUseMessage =
    "Please select a different name for this connection.  The current name is already in use.";
// The window's favourites into the file: line 1 the text of defaultftp, then the rows of
// ListBox1. False, with the reason in `error`, when a row cannot be stored or the file cannot
// be written; the old file is then left as it was.
bool WriteFavouritesFromWindow(class PrefsWindow& window, std::string* error);
// Shown before the reason when the favourites file is there but cannot be read (or is too
// large to be one); the window's list then starts empty.
inline constexpr const char* kFavouritesNotReadMessage =
    "Your FTP favorites could not be read, so the list starts empty.  ";
// Shown before the reason when the favourites file cannot be written.
inline constexpr const char* kFavouritesNotSavedMessage =
    "Your FTP favorites could not be saved.  ";
// Its second button: the window closes, the favourites file left as it was.
inline constexpr const char* kLeaveWithoutFavouritesButton = "Close Without Saving Favorites";
}  // namespace ftp
