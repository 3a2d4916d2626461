#include "save/savewindow.h"

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "export/export.h"
#include "platform/dialogs.h"
#include "platform/ftp_session.h"
#include "save/ftp_delivery.h"
#include "save/local_save.h"
#include "save/production_files.h"
#include "save/replace_file_window.h"

namespace {

const platform::Font kFont{"System", 12};
const platform::Font kSmallFont{"System", 10};

platform::Instance<class savewindow> gSaveWindow;

}  // namespace

savewindow::savewindow() : platform::Window("savewindow") {}

void savewindow::Layout() {
  SetMenuBar(&TheMenu());
  SetFrame(Frame::MovableModal);
  SetPlacement(Placement::MainScreenCentre);
  SetResizable(false);
  SetWidth(398);
  SetHeight(268);
  SetTitle("Save Production File");
  SetCloseBox(false);
}

void savewindow::CreateControls() {
  using platform::Rect;
  savealpha = &Add<platform::CheckBox>("savealpha", Rect{20, 212, 170, 20}, "Save Alpha Channel");
  savealpha->SetFont(kFont);
  savealpha->Action = [this] { savealpha_Action(); };

  saveprodfilebutton =
      &Add<platform::PushButton>("saveprodfilebutton", Rect{300, 234, 80, 22}, "Save");
  saveprodfilebutton->SetFont(kFont);
  saveprodfilebutton->SetDefault(true);
  saveprodfilebutton->Action = [this] { saveprodfilebutton_Action(); };

  // Esc answers Cancel: the window has no close box, and it holds the whole program.
  cancelprodfilebutton =
      &Add<platform::PushButton>("cancelprodfilebutton", Rect{208, 234, 80, 22}, "Cancel");
  cancelprodfilebutton->SetFont(kFont);
  cancelprodfilebutton->SetCancel(true);
  cancelprodfilebutton->Action = [this] { cancelprodfilebutton_Action(); };

  std::vector<std::string> types;
  for (const VXMModule::ExportFileType& t : VXMModule::ExportFileTypes()) types.push_back(t.text);
  prodfiletype = &Add<platform::PopupMenu>("prodfiletype", Rect{20, 66, 170, 24}, types);
  prodfiletype->SetFont(kFont);
  prodfiletype->SetListIndex(0);

  prodfilename = &Add<platform::EditField>("prodfilename", Rect{100, 14, 278, 22});
  prodfilename->SetFont(kFont);
  prodfilename->TextChange = [this] { prodfilename_TextChange(); };

  StaticText1 = &Add<platform::StaticText>("StaticText1", Rect{20, 17, 76, 18}, "File Name:");
  StaticText1->SetFont(kFont);
  StaticText2 = &Add<platform::StaticText>("StaticText2", Rect{20, 48, 170, 18}, "File Type:");
  StaticText2->SetFont(kFont);

  prodfileformat = &Add<platform::PopupMenu>(
      "prodfileformat", Rect{208, 66, 170, 24},
      std::vector<std::string>{"NTSC D1", "NTSC DV", "PAL D1/DV", "DVCPRO HD", "No Resizing"});
  prodfileformat->SetFont(kFont);
  prodfileformat->SetListIndex(0);

  StaticText3 = &Add<platform::StaticText>("StaticText3", Rect{208, 48, 170, 18}, "File Format:");
  StaticText3->SetFont(kFont);

  TabPanel1 = &Add<platform::TabPanel>("TabPanel1", Rect{20, 100, 358, 106},
                                       std::vector<std::string>{"Local", "FTP"});
  TabPanel1->SetFont(kFont);

  // Local: the save folder.
  savedirectory = &Add<platform::EditField>("savedirectory", Rect{34, 154, 330, 20});
  savedirectory->SetFont(kSmallFont);
  savedirectory->SetReadOnly(true);
  savedirectory->SetContainer(TabPanel1, 0);
  StaticText4 = &Add<platform::StaticText>("StaticText4", Rect{34, 136, 200, 16}, "Save to:");
  StaticText4->SetFont(kFont);
  StaticText4->SetContainer(TabPanel1, 0);
  PushButton3 = &Add<platform::PushButton>("PushButton3", Rect{284, 180, 80, 20}, "Select");
  PushButton3->SetFont(kFont);
  PushButton3->SetContainer(TabPanel1, 0);
  PushButton3->Action = [this] { PushButton3_Action(); };

  // FTP: the favourite, and the upload's status line.
  ftpmenu = &Add<platform::PopupMenu>("ftpmenu", Rect{34, 154, 330, 24});
  ftpmenu->SetFont(kFont);
  ftpmenu->SetContainer(TabPanel1, 1);
  ftpmenu->Change = [this] { ftpmenu_Change(); };
  StaticText5 = &Add<platform::StaticText>("StaticText5", Rect{34, 136, 200, 16}, "FTP Favorite:");
  StaticText5->SetFont(kFont);
  StaticText5->SetContainer(TabPanel1, 1);
  statuslabel = &Add<platform::StaticText>("statuslabel", Rect{54, 185, 206, 14});
  statuslabel->SetFont(kSmallFont);
  statuslabel->SetContainer(TabPanel1, 1);
  // A server's error can be long: the window makes room for the whole of it.
  statuslabel->SetShowsWholeText(true);
  BevelButton1 =
      &Add<platform::BevelButton>("BevelButton1", Rect{268, 182, 96, 18}, "Cancel Transfer");
  BevelButton1->SetFont(kSmallFont);
  BevelButton1->SetContainer(TabPanel1, 1);
  BevelButton1->Action = [this] { BevelButton1_Action(); };
  ChasingArrows1 = &Add<platform::ChasingArrows>("ChasingArrows1", Rect{34, 184, 16, 16});
  ChasingArrows1->SetContainer(TabPanel1, 1);
  ChasingArrows1->SetVisible(false);

  SeparateFiles =
      &Add<platform::CheckBox>("SeparateFiles", Rect{20, 234, 170, 20}, "Separate Files");
  SeparateFiles->SetFont(kFont);

  // The controls' own Open events, in control order.
  savedirectory_Open();
  ftpmenu_Open();
  SeparateFiles_Open();
}

// Folder text of the current save folder.
void savewindow::ShowFolderText() {
  savedirectory->SetText(save::FolderText(VXMModule::docloc));
}

void savewindow::UpdateSaveButton() {
  // Save waits for a name, and while an upload runs it waits for that upload's end: the FTP
  // globals and the temporary files serve one upload at a time.
  saveprodfilebutton->SetEnabled(!prodfilename->Text().empty() && !save::Uploading());
}

void savewindow::ApplyAlphaRule() {
  SeparateFiles->SetEnabled(savealpha->Value());
}

void savewindow::BringUpToDate() {
  // During an upload the popup stays as it is: choosing the default favourite again would
  // load it over the favourite the upload still needs.
  if (!save::Uploading()) ftpmenu_Open();
  ShowFolderText();
  ApplyAlphaRule();
}

void savewindow::savealpha_Action() {
  ApplyAlphaRule();
}

void savewindow::saveprodfilebutton_Action() {
  if (TabPanel1->Value() == 0) return SaveLocally();
  // The message boxes need no front switch: this window belongs to this program.
  if (!save::Ftp().saveFTP) return platform::MsgBox(save::kNoFtpMessage);
  // FTP's library missing is said first, before anything is asked for or written.
  platform::OpenFTPModule();
  if (ftpmenu->Text().empty()) return platform::MsgBox(save::kNoFavouriteMessage);
  SaveFTP();
}

void savewindow::cancelprodfilebutton_Action() {
  VXMModule::SetPSFront();
  statuslabel->SetText("");
  Hide();
}

void savewindow::prodfilename_TextChange() {
  UpdateSaveButton();
}

void savewindow::savedirectory_Open() {
  ShowFolderText();
}

void savewindow::PushButton3_Action() {
  const std::string folder = platform::SelectFolder(save::kSaveFolderPrompt, VXMModule::docloc);
  if (folder.empty()) return;
  VXMModule::docloc = folder;
  ShowFolderText();
}

void savewindow::ftpmenu_Open() {
  if (save::Ftp().fillFavourites) save::Ftp().fillFavourites(*ftpmenu);
}

void savewindow::ftpmenu_Change() {
  // No row chosen is no favourite to load.
  if (ftpmenu->Text().empty() || save::Uploading()) return;
  if (save::Ftp().loadFavourite) save::Ftp().loadFavourite(ftpmenu->Text());
}

void savewindow::BevelButton1_Action() {
  if (save::Ftp().cancelTransfer) save::Ftp().cancelTransfer(*this);
}

void savewindow::SeparateFiles_Open() {
  SeparateFiles->SetValue(TheApp().defaultsepfiles == 1);
}

void savewindow::TakeDocumentName() {
  prodfilename->SetText(VXMModule::dropnameext(VXMModule::docname));
  prodfilename->SetSelStart(0);
  prodfilename->SetSelLength(prodfilename->TextLength());
  UpdateSaveButton();
}

void savewindow::Event_Open() {
  TakeDocumentName();
  prodfileformat->SetListIndex(TheApp().savefileformat);
  prodfiletype->SetListIndex(TheApp().savefiletype);
}

void savewindow::Event_Activate() {
  // The name is not set here: a name typed before choosing a folder, or before a message box
  // took the focus for a moment, is kept.
  BringUpToDate();
}

void savewindow::ShowForNewSave() {
  TakeDocumentName();
  BringUpToDate();
  Show();
  prodfilename->SetFocus();
}

void savewindow::SaveLocally() {
  const save::LocalSaveForm form{prodfilename->Text(), savedirectory->Text(),
                                 prodfiletype->Text(), prodfileformat->Text(),
                                 savealpha->Value(),   SeparateFiles->Value()};
  const save::LocalSaveEnd end =
      save::SaveToFolder(form, VXMModule::docloc, [] { ReplaceFileWindow().ShowModal(); });
  if (end == save::LocalSaveEnd::KeepWindow) return;
  VXMModule::SetPSFront();
  Hide();
}

void savewindow::SaveFTP() {
  // The FTP part refuses a second delivery while one runs.
  if (save::Ftp().saveFTP) save::Ftp().saveFTP(*this);
}

class savewindow& savewindow() {
  return gSaveWindow.Get();
}

class savewindow* ExistingSaveWindow() {
  return gSaveWindow.Peek();
}
