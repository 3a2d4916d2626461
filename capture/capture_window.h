#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/transport.h"
#include "platform/controls.h"
#include "platform/firewire.h"
#include "platform/serial_port.h"
#include "platform/timer.h"
#include "platform/video_grabber.h"
#include "platform/window.h"

// The Zorvane capture window: live video from the grabber below a strip of controls, still
// grabbing into the image host, the video settings, and the deck's transport over RS-422 or
// FireWire with its buttons, the J, K, L and Space keys, the shuttle and the time code.

// The FireWire deck unit.
using AVCUnit = platform::AVC;

// The watcher of FireWire and power messages: it writes each into the label `notify` and
// closes or re-opens the capture window's deck when the device asks for it.
class Notification : public platform::FWNotification {
 public:
  explicit Notification(platform::Window* owner);
  platform::StaticText* notify = nullptr;

 private:
  void Handle(platform::FireWireMessage message, const std::string& text);
  void Show(const std::string& text);
  void Append(const std::string& text);
};

class CaptureWindow : public platform::Window {
 public:
  CaptureWindow();
  ~CaptureWindow() override;

  // Controls, in creation order.
  platform::Placard* Placard1 = nullptr;
  platform::StaticText* message = nullptr;  // FireWire notices; never shown
  platform::StaticText* StaticText2 = nullptr;
  platform::Rectangle* previewRect = nullptr;
  platform::Separator* TheSeparator = nullptr;
  platform::BevelButton* checkvideobutton = nullptr;
  platform::PopupMenu* grabprep = nullptr;
  platform::StaticText* StaticText1 = nullptr;
  platform::Separator* Separator1 = nullptr;
  platform::StaticText* tcdisplay = nullptr;
  platform::BevelButton* playbutton = nullptr;
  platform::BevelButton* stopbutton = nullptr;
  platform::BevelButton* fastforwardbutton = nullptr;
  platform::Slider* shuttleslider = nullptr;
  platform::BevelButton* rewindbutton = nullptr;
  // The RS-422 link: open from the choice of its port until the window closes.
  platform::SerialPort Serial1;
  platform::Timer Timer1{this};          // transport keys, every 34 ms
  platform::Timer Timer2{this};          // time code, every 50 ms
  platform::Timer qGrabPollTimer{this};  // the grabber, every 50 ms

  // Properties.
  std::unique_ptr<AVCUnit> camera;
  std::unique_ptr<Notification> fireWireNotification;
  int32_t playstatus = 0;
  capture::KeyLatch keys;  // `latched` and `targetkey`
  std::unique_ptr<platform::VideoGrabber> qGrab;

  // Control handlers.
  void checkvideobutton_Action();
  void Timer1_Action();
  void playbutton_Action();
  void stopbutton_Action();
  void Timer2_Action();
  void fastforwardbutton_Action();
  void shuttleslider_Open();
  void shuttleslider_MouseExit();
  void shuttleslider_ValueChanged();
  void qGrabPollTimer_Action();
  void rewindbutton_Action();
  // Menu handlers.
  bool _VideoGrabMenu_Action();
  bool _VideoSetteingsMenu_Action();
  bool _VideoDeckControl_Action();
  bool _FileClose_Action();
  bool _ResetVideoDevices_Action();

  void Event_EnableMenuItems() override;
  void Event_Open() override;
  void Event_Close() override;
  void Event_Resized() override;
  // Places the strip's controls for the window's width: each shows whole at every width the
  // window takes.
  void ArrangeStrip();

  void GrabStill();
  void VideoSettings();
  void setprepmenu();
  void EnableVideo();
  void initfirewire();
  void readzvprefs();
  void writezvprefs();
  void SetGWorld();
  void prepfile();

  // The transport, over the link that `controlpref` chooses.
  void playaction();
  void playreverseaction();
  void pauseaction();
  void stopaction();
  void fastforwardaction();
  void rewindaction();
  void shuttleaction();
  // The shuttle's range for the chosen link: maximum, minimum, then the centre as its value.
  void ApplyShuttleRange();

  // Points the RS-422 link at the port with this index of the system's list and opens it. When
  // a port name is kept (DeckPortName) and the list has no port of that name at that index,
  // nothing is opened and a message says which port to choose. A port that cannot be opened is
  // said once (a message box), not again for the same port while the window lives; an index
  // beyond the list is ignored when no name is kept.
  void ChooseSerialPort(int index);

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override;

 private:
  void Act(capture::TransportAction action);
  void Send(const capture::DeckCommand& command);
  // Shows a message about the deck's port, unless it was the last one shown.
  void SayAboutPort(const std::string& text);
  std::string portSaid_;
  bool closing_ = false;
};

// The capture window's getter: creates and opens it when none exists.
class CaptureWindow& CaptureWindow();
// The capture window when one exists, without making one.
class CaptureWindow* ExistingCaptureWindow();

// The capture settings file "Zorvane 2.2" of the preferences folder.
std::string CaptureSettingsPath();
// Its bytes: the grabber's settings, after a record of the deck's serial port name when one was
// chosen. A file without the record is the grabber's bytes alone, as files written before the
// name was kept.
struct CaptureSettings {
  std::string deckPort;
  std::string grabber;
};
CaptureSettings DecodeCaptureSettings(const std::string& bytes);
std::string EncodeCaptureSettings(const CaptureSettings& settings);
// The name of the deck's serial port, kept in the capture settings beside its number
// (`myserialport`): empty when none was kept.
std::string DeckPortName();
void SetDeckPortName(const std::string& name);
