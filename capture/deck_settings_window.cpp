#include "capture/deck_settings_window.h"

#include "app/app.h"
#include "capture/capture_window.h"
#include "platform/firewire.h"
#include "platform/serial_port.h"

class ControlPrefswindow& ControlPrefswindow() {
  static platform::Instance<class ControlPrefswindow> instance;
  return instance.Get();
}

ControlPrefswindow::ControlPrefswindow() : Window("ControlPrefswindow") {}

void ControlPrefswindow::Layout() {
  SetFrame(Frame::ModalDialog);
  SetTitle("Deck Control Settings");
  SetResizable(false);
  SetCloseBox(true);
  SetPlacement(Placement::MainScreenCentre);
  SetWidth(300);
  SetHeight(168);
}

void ControlPrefswindow::CreateControls() {
  using namespace platform;
  GroupBox1 = &Add<GroupBox>("GroupBox1", Rect{12, 10, 276, 72}, "Device Protocol:");
  rs422button = &Add<RadioButton>("rs422button", Rect{28, 32, 120, 20}, "RS-422");
  rs422button->SetContainer(GroupBox1);
  firewirebutton = &Add<RadioButton>("firewirebutton", Rect{28, 54, 120, 20}, "Fire Wire");
  firewirebutton->SetContainer(GroupBox1);
  StaticText1 = &Add<StaticText>("StaticText1", Rect{12, 97, 80, 18}, "Serial Port:");
  portsmenu = &Add<PopupMenu>("portsmenu", Rect{94, 93, 194, 24});
  portsmenu_Open();
  PushButton1 = &Add<PushButton>("PushButton1", Rect{208, 132, 80, 26}, "OK");
  PushButton1->SetDefault(true);
  PushButton1->Action = [this] { PushButton1_Action(); };
  PushButton2 = &Add<PushButton>("PushButton2", Rect{120, 132, 80, 26}, "Cancel");
  PushButton2->SetCancel(true);
  PushButton2->Action = [this] { PushButton2_Action(); };
}

void ControlPrefswindow::SelectStoredPort() {
  // The kept name finds the port wherever the list has it now.
  const std::string name = DeckPortName();
  for (int row = 0; !name.empty() && row < portsmenu->ListCount(); ++row)
    if (portsmenu->List(row) == name) {
      portsmenu->SetListIndex(row);
      return;
    }
  const int stored = TheApp().myserialport;
  portsmenu->SetListIndex(stored >= 0 && stored < portsmenu->ListCount() ? stored : 0);
}

void ControlPrefswindow::portsmenu_Open() {
  for (const platform::SerialPortInfo& port : platform::SerialPorts()) portsmenu->AddRow(port.name);
  SelectStoredPort();
}

void ControlPrefswindow::Event_Open() {
  const int32_t link = TheApp().controlpref;
  if (link == 1)
    rs422button->SetValue(true);
  else if (link == 2)
    firewirebutton->SetValue(true);
  SelectStoredPort();
}

void ControlPrefswindow::PushButton1_Action() {
  // FireWire needs its libraries: one missing is said now, and the window stays as it is.
  if (firewirebutton->Value()) platform::TheFireWireBus();
  App& app = TheApp();
  class CaptureWindow* w = ExistingCaptureWindow();
  // The port is stored first, with its name beside its number, so that the link opens the
  // device the row showed. With no port to list, there is no row to store: the stored port
  // stays.
  const int row = portsmenu->ListIndex();
  if (row >= 0) {
    app.myserialport = row;
    SetDeckPortName(portsmenu->Text());
  }
  if (rs422button->Value()) {
    app.controlpref = 1;
    if (w) w->ChooseSerialPort(row);
  } else if (firewirebutton->Value()) {
    app.controlpref = 2;
    if (w) w->initfirewire();
  }
  if (w) w->ApplyShuttleRange();
  Close();
}

void ControlPrefswindow::PushButton2_Action() {
  Close();
}
