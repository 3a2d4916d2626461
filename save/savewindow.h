#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The Save Production File window: the user names the production file, picks its file type,
// export size and alpha handling, and sends it into a folder (tab "Local") or to an FTP
// favourite (tab "FTP"). Hidden after each save, never closed, so its choices stay from one
// save to the next; the name is set anew for each document.
class savewindow : public platform::Window {
 public:
  savewindow();

  // Controls, in creation order.
  platform::CheckBox* savealpha = nullptr;
  platform::PushButton* saveprodfilebutton = nullptr;    // "Save"
  platform::PushButton* cancelprodfilebutton = nullptr;  // "Cancel"
  platform::PopupMenu* prodfiletype = nullptr;
  platform::EditField* prodfilename = nullptr;
  platform::StaticText* StaticText1 = nullptr;  // "File Name:"
  platform::StaticText* StaticText2 = nullptr;  // "File Type:"
  platform::PopupMenu* prodfileformat = nullptr;
  platform::StaticText* StaticText3 = nullptr;  // "File Format:"
  platform::TabPanel* TabPanel1 = nullptr;      // "Local", "FTP"
  platform::EditField* savedirectory = nullptr;
  platform::StaticText* StaticText4 = nullptr;  // "Save to:"
  platform::PushButton* PushButton3 = nullptr;  // "Select"
  platform::PopupMenu* ftpmenu = nullptr;
  platform::StaticText* StaticText5 = nullptr;  // "FTP Favorite:"
  platform::StaticText* statuslabel = nullptr;
  platform::BevelButton* BevelButton1 = nullptr;  // "Cancel Transfer"
  platform::ChasingArrows* ChasingArrows1 = nullptr;
  platform::CheckBox* SeparateFiles = nullptr;

  // Handlers.
  void savealpha_Action();
  void saveprodfilebutton_Action();
  void cancelprodfilebutton_Action();
  void prodfilename_TextChange();
  void savedirectory_Open();
  void PushButton3_Action();
  void ftpmenu_Open();
  void ftpmenu_Change();
  void BevelButton1_Action();
  void SeparateFiles_Open();
  void Event_Activate() override;
  void Event_Open() override;

  // The save itself, as the tab chooses it.
  void SaveLocally();
  void SaveFTP();

  // Shows the window for a new save of the front document, whose globals the save entry has
  // filled: the name becomes the document's (all of it selected), and the favourites, the
  // folder text and the Separate Files box are brought up to date as at every activation.
  void ShowForNewSave();
  // Separate Files is enabled exactly while Save Alpha Channel is ticked; its tick stays.
  void ApplyAlphaRule();

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // the window answers no menu command of its own

 private:
  void TakeDocumentName();
  void ShowFolderText();
  void UpdateSaveButton();
  void BringUpToDate();
};

// The getter: the one save window, created (hidden) on first use.
class savewindow& savewindow();
// The save window when it exists, without ever creating one.
class savewindow* ExistingSaveWindow();
