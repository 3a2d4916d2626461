#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "titles/title_row.h"

// The Plinthwick title list: the rows of up to five texts, the text layer each column feeds,
// the save options and folder of the built files, and "Build it!".
class plinthwickwindow : public platform::Window {
 public:
  plinthwickwindow();

  platform::GroupBox* GroupBox1 = nullptr;
  platform::ListBox* ListBox1 = nullptr;
  std::array<platform::BevelButton*, 5> layerbuttons{};  // layer1button to layer5button
  platform::PushButton* pkremovebutton = nullptr;
  platform::PushButton* pkwaddbutton = nullptr;
  platform::PushButton* PushButton1 = nullptr;  // "Build it!"
  platform::PopupMenu* pkfiletype = nullptr;
  platform::CheckBox* pksavealpha = nullptr;
  platform::StaticText* StaticText2 = nullptr;
  platform::PopupMenu* pkfileformat = nullptr;
  platform::StaticText* StaticText3 = nullptr;
  platform::EditField* pksavedirectory = nullptr;
  platform::StaticText* StaticText4 = nullptr;
  platform::PushButton* PushButton3 = nullptr;  // "Select"
  platform::PushButton* PushButton2 = nullptr;  // "Close"
  platform::Timer Timer1{this};
  platform::PushButton* PushButton4 = nullptr;  // "Delete All"
  platform::CheckBox* sequencenames = nullptr;
  platform::CheckBox* pksepfiles = nullptr;

  // Control handlers.
  void ListBox1_DoubleClick();
  void layerbutton_Action(int column);  // layer1button_Action to layer5button_Action
  void pkremovebutton_Action();
  void pkwaddbutton_Action();
  void PushButton1_Action();
  void pkfiletype_Change();
  void pksavealpha_Action();
  void pkfileformat_Change();
  void pksavedirectory_Open();
  void PushButton3_Action();
  void PushButton2_Action();
  void Timer1_Action();
  void PushButton4_Action();
  void pksepfiles_Open();

  // Window events.
  void Event_EnableMenuItems() override;
  void Event_Close() override;
  void Event_Open() override;

  // Menu handlers.
  bool _FileOpen_Action();
  bool _FileSave_Action();
  bool _FileAdd_Action();
  bool _FileClose_Action();
  bool _FileImport_Action();

  // The build and its per-row save.
  void buildfiles();
  std::string checkfileformat();
  void SavePKfiles(const std::string& mainPath, const std::string& alphaPath);
  bool createpkalpha();

  // The row editor's state: editing row `selecteditem` (true) or adding rows (false).
  bool edititem = false;
  int32_t selecteditem = 0;
  // Counts the removals of rows, so that the row editor never writes to a row that went.
  int32_t rowremovals = 0;
  // The template had an alpha channel of its own when the title list was opened for it.
  bool templatealpha = false;

  // The rows of the list, and adding rows at its end.
  TitleRows Rows() const;
  void AppendRows(const TitleRows& rows);
  // The caption of layer button k (1 to 5).
  std::string LayerCaption(int k) const;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override;

 private:
  void CloseSteps();
  void ReadListInto(bool replace);
  size_t RowsFree(bool replace) const;
};

// The getter: the one title list window, created (and shown) on first use.
class plinthwickwindow& plinthwickwindow();
// The title list window when it exists, without ever creating one.
class plinthwickwindow* ExistingPlinthwickWindow();

// The save folder as the window shows it: the last 75 characters after "..." when longer.
std::string SaveFolderDisplay(const std::string& folder);
