#pragma once
#include <cstdint>
#include <string>

#include "photovideo/conversion.h"
#include "platform/controls.h"
#include "platform/window.h"

// The Photo-Video window: the settings with which the image host turns a photo into a video
// frame, the choice between the open document and a folder run, and RUN. Made hidden at
// start-up and kept for the whole run, so the palette's quick conversion uses whatever it holds.
class photovideowindow : public platform::Window {
 public:
  photovideowindow();

  platform::PushButton* PushButton1 = nullptr;  // "RUN"
  platform::PushButton* PushButton2 = nullptr;  // "Cancel"
  platform::StaticText* StaticText4 = nullptr;  // the note on the open file
  platform::GroupBox* GroupBox1 = nullptr;      // "Batch"
  platform::CheckBox* runfolder = nullptr;
  platform::Separator* Separator1 = nullptr;
  platform::StaticText* StaticText5 = nullptr;
  platform::EditField* sourcefield = nullptr;
  platform::PushButton* PushButton3 = nullptr;  // "Select" the source
  platform::Separator* Separator2 = nullptr;
  platform::StaticText* StaticText6 = nullptr;
  platform::EditField* destinationfield = nullptr;
  platform::PushButton* PushButton4 = nullptr;  // "Select" the destination
  platform::Separator* Separator3 = nullptr;
  platform::CheckBox* subfolders = nullptr;
  platform::GroupBox* GroupBox2 = nullptr;  // "Settings"
  platform::StaticText* StaticText1 = nullptr;
  platform::PopupMenu* vidformat = nullptr;
  platform::StaticText* StaticText2 = nullptr;
  platform::PopupMenu* par = nullptr;
  platform::StaticText* StaticText3 = nullptr;
  platform::EditField* imgborder = nullptr;
  platform::BevelButton* BevelButton1 = nullptr;  // "Save as defaults"
  platform::StaticText* StaticText7 = nullptr;
  platform::Rectangle* Rectangle1 = nullptr;    // the border colour; a click picks another
  platform::StaticText* StaticText8 = nullptr;  // "(Press ESC to stop batch)"
  platform::CheckBox* p2valpha = nullptr;
  platform::StaticText* progress = nullptr;  // the file a folder run is at

  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();
  void BevelButton1_Action();
  bool Rectangle1_MouseDown(int x, int y);
  void Event_Open() override;

  // RUN's work: the open document, or a folder run. False when it showed a message instead.
  bool run();
  // Converts the open document at once with the settings the window holds now.
  void quickrun();

  // The settings as the controls and the colour hold them now.
  p2v::Settings CurrentSettings() const;

  uint32_t c = 0;           // the border colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7
  std::string source;       // the folder a batch processes; "" until chosen
  std::string destination;  // the folder a batch saves into; "" until chosen

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}
};

// The getter: the one Photo-Video window, created hidden on first use.
class photovideowindow& photovideowindow();

// A folder's path as the folder fields show it: as the save window shows its folder, whole up
// to 50 characters, else "..." and its last 50 characters.
std::string FolderFieldText(const std::string& path);
