#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "palette/shortcuts.h"
#include "platform/controls.h"
#include "platform/http.h"
#include "platform/process.h"
#include "platform/timer.h"
#include "platform/window.h"

// The palette: a small floating window over the image host, shown only while the host is the
// front process, from which the user starts every operation. Its 2 ms timer shows and hides it
// and the mini palette, and polls the keyboard shortcuts.
class mainwindow : public platform::Window {
 public:
  mainwindow();
  ~mainwindow() override;

  // Controls, in creation order.
  platform::TabPanel* TabPanel1 = nullptr;
  platform::PushButton* newimage = nullptr;
  platform::GroupBox* newimagebox = nullptr;
  platform::PopupMenu* newimagepop = nullptr;
  platform::PushButton* deletealpha = nullptr;
  platform::PushButton* createalpha = nullptr;
  platform::GroupBox* alphachannelbox = nullptr;
  platform::PushButton* saveprodfilebutton = nullptr;
  platform::GroupBox* productionfilebox = nullptr;
  platform::PushButton* videostill = nullptr;
  platform::GroupBox* videostillbox = nullptr;
  platform::PopupMenu* vidstillformat = nullptr;
  platform::PopupMenu* filtermenu = nullptr;
  platform::PushButton* applyfilterbutton = nullptr;
  platform::GroupBox* filterbox = nullptr;
  platform::RadioButton* standardalpha = nullptr;
  platform::RadioButton* inversealpha = nullptr;
  platform::GroupBox* prefbox1 = nullptr;
  platform::PushButton* PushButton1 = nullptr;  // "Plinthwick"
  platform::PushButton* PushButton2 = nullptr;  // "Zorvane"
  platform::GroupBox* GroupBox1 = nullptr;
  platform::RadioButton* vidstillprepared = nullptr;
  platform::RadioButton* vidstillraw = nullptr;
  platform::PushButton* prepgraphicbutton = nullptr;
  platform::StaticText* pixelmsgtext = nullptr;
  platform::StaticText* pixelmsgtext2 = nullptr;
  platform::GroupBox* GroupBox2 = nullptr;
  platform::RadioButton* hdsgreg = nullptr;
  platform::RadioButton* hdsgsd = nullptr;
  platform::StaticText* shortcutstext = nullptr;
  platform::GroupBox* shortcutsbox = nullptr;
  platform::BevelButton* BevelButton1 = nullptr;  // "About"
  std::unique_ptr<platform::HTTPSocket> TCPSocket1;
  platform::PopupMenu* blurpixelspop = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::GroupBox* prefbox2 = nullptr;
  platform::BevelButton* BevelButton2 = nullptr;  // "Advanced"
  std::unique_ptr<platform::Timer> Timer1;
  platform::PushButton* PushButton3 = nullptr;  // "Photo-Video"

  // Control handlers, in the order the controls are created.
  void TabPanel1_Change();
  void newimage_Action();
  void newimagepop_Change();
  void deletealpha_Action();
  void createalpha_Action();
  void saveprodfilebutton_Action();
  void videostill_Action();
  void vidstillformat_Change();
  void filtermenu_Change();
  void applyfilterbutton_Action();
  void standardalpha_Action();
  void inversealpha_Action();
  void PushButton1_Action();
  void PushButton2_Action();
  void vidstillprepared_Action();
  void vidstillraw_Action();
  void prepgraphicbutton_Action();
  void hdsgreg_Action();
  void hdsgsd_Action();
  void BevelButton1_Action();
  void TCPSocket1_PageReceived(const std::string& url, int status,
                               const platform::InternetHeaders& headers,
                               const std::string& content);
  void blurpixelspop_Change();
  void BevelButton2_Action();
  void Timer1_Action();
  void PushButton3_Action();

  void Event_Open() override;
  void Event_Close() override;
  void ShowError(const std::string& message) override;

  // Methods.
  void ApplyFilter();
  void CreateAlphaChannel();
  void CreateNewFile();
  void DeleteAlphaChannel();
  void OSXTimer();
  void PrepVideoStill();
  void SaveProductionFile();
  void Keyboardshortcuts();
  void Plinthwick();
  void grabvideostillbut();
  void prepgraphic();
  void pixelmessage();
  void pixelmessage2();
  void CommandShortcuts();
  void ControlShortcuts();
  void controlshiftshortcuts();
  void SetInfoWindow();
  void photovideoaction();

  // Runs one of the palette's actions (a click, a shortcut, a mini-palette button): no timer
  // tick starts anything until it has returned. An error that a script raises goes on to the
  // runtime's guard, which shows it (ShowError) and lets the program go on.
  template <class F>
  void Perform(F&& action);
  // Whether an entry point is running now.
  bool Performing() const { return performing_ > 0; }

  // Properties.
  int32_t currenttab = 0;
  std::unique_ptr<platform::ProcessMBS> activeapp;

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override {}  // the palette answers no menu command itself

 private:
  void PollShortcuts(const palette::ShortcutTable& table);
  void RunShortcut(palette::ShortcutOp op);
  // Whether the later part that a shortcut starts has set its entry point.
  bool Wired(palette::ShortcutOp op) const;

  int performing_ = 0;
  // Rows that have fired and whose key has not been released since.
  std::array<bool, palette::kShortcutCount> fired_{};
};

// The getter: the one palette, created on first use.
class mainwindow& mainwindow();
// The palette when it exists, without ever creating one.
class mainwindow* ExistingMainWindow();

// The palette's position, its Left and Top joined by ",", when the palette exists. It never
// creates the palette: at quit the palette may have closed already.
bool PalettePosition(std::string& position);

// Whether the Plinthwick title list window shows now.
bool PlinthwickWindowShows();

template <class F>
void mainwindow::Perform(F&& action) {
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(d) { ++n; }
    ~Depth() { --n; }
  } depth(performing_);
  action();
}
