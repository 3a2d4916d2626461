#pragma once
#include "platform/controls.h"
#include "platform/window.h"

// The Deck Control Settings window: how the capture window drives the deck (RS-422 on a
// serial port, or FireWire) and which serial port. Shown over the capture window; OK applies
// the choice at once (only then is the chosen port opened), Cancel and the close box change
// nothing.
class ControlPrefswindow : public platform::Window {
 public:
  ControlPrefswindow();

  platform::GroupBox* GroupBox1 = nullptr;
  platform::RadioButton* rs422button = nullptr;
  platform::RadioButton* firewirebutton = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::PopupMenu* portsmenu = nullptr;
  platform::PushButton* PushButton1 = nullptr;  // OK
  platform::PushButton* PushButton2 = nullptr;  // Cancel

  void portsmenu_Open();
  void PushButton1_Action();
  void PushButton2_Action();
  void Event_Open() override;

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  // Selects the row of the kept port name, else the stored port's row; a stored port beyond
  // the list selects the first row.
  void SelectStoredPort();
};

class ControlPrefswindow& ControlPrefswindow();
