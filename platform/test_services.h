#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/firewire.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/screens.h"
#include "platform/serial_port.h"
#include "platform/video_grabber.h"
#include "platform/window.h"

// Realisations that tests and the acceptance harness put in place of the desktop: the front
// process, the keyboard, message boxes, file dialogs, the beep and browser, the screens, and
// the capture devices (the video input, its settings dialog and clock, the serial ports, the
// FireWire bus).
// Each records what the program asked and answers as the test says. FakeRuntime installs all
// of them at once:
//
//   platform::FakeRuntime rt;                   // every service faked until rt goes
//   rt.messages.answers.push_back("Replace");   // the next message box answers "Replace"
//   rt.keyboard.Press({platform::key::kOption});
//   rt.processes.SwitchTo("8BIM");              // the user brings the image host forward
//   ... run the program ...
//   EXPECT_EQ(rt.messages.Texts(), (std::vector<std::string>{"..."}));
//   EXPECT_EQ(rt.processes.Front(), "8BIM");

namespace platform {

class FakeProcesses : public ProcessService {
 public:
  std::vector<std::string> creators{kThisCreator, kHostCreator};
  int front = 0;                    // position in creators; -1: another program
  std::vector<int> broughtForward;  // positions the program brought forward, in order

  std::vector<std::string> Creators() override { return creators; }
  int FrontIndex() override { return front; }
  std::string FrontCreator() override { return Front(); }
  void BringToFront(int index) override;

  // As if the user brought that process forward ("" or an unknown code: another program).
  void SwitchTo(const std::string& creator);
  // The creator code in front ("" for another program).
  std::string Front() const;
};

class FakeKeyboard : public KeyboardService {
 public:
  std::set<int> down;  // Mac virtual key codes held down
  bool KeyDown(int macKeyCode) override { return down.count(macKeyCode) != 0; }
  void Press(std::initializer_list<int> codes) { down.insert(codes); }
  void Release(std::initializer_list<int> codes) {
    for (int c : codes) down.erase(c);
  }
  void ReleaseAll() { down.clear(); }
};

class FakeMessageBoxes : public MessageBoxService {
 public:
  std::vector<MessageBoxRequest> shown;
  // Captions of the buttons that answer the next message boxes, in order; when none is left
  // the default button answers.
  std::deque<std::string> answers;
  // Called while a message box is up, to look at the program at that moment.
  std::function<void(const MessageBoxRequest&)> onShow;

  int Show(const MessageBoxRequest& request) override;
  std::vector<std::string> Texts() const;
};

class FakeFileDialogs : public FileDialogService {
 public:
  std::vector<FileDialogRequest> asked;
  // Paths that answer the next dialogs, in order ("" cancels); when none is left: cancelled.
  std::deque<std::string> answers;

  std::string Show(const FileDialogRequest& request) override;
};

class FakeColorPicker : public ColorPickerService {
 public:
  std::vector<std::string> asked;  // the prompts
  std::vector<Color> started;      // the colour each picker started from
  // The colours that answer the next pickers, in order (nullopt cancels); when none is left:
  // cancelled.
  std::deque<std::optional<Color>> answers;

  bool Pick(const std::string& prompt, Color& color) override;
};

class FakeSystem : public SystemService {
 public:
  int beeps = 0;
  std::vector<std::string> addresses;  // addresses opened in the browser
  void Beep() override { ++beeps; }
  void ShowURL(const std::string& url) override { addresses.push_back(url); }
};

class FakeScreens : public ScreenService {
 public:
  std::vector<ScreenInfo> screens{{0, 0, 1024, 768}};
  std::vector<ScreenInfo> Screens() override { return screens; }
};

// The grabber's settings dialog: each answer in turn (none: cancelled); when none is left the
// dialog is cancelled.
class FakeVideoSettings : public VideoSettingsService {
 public:
  std::deque<std::optional<VideoInputChoice>> answers;
  int shown = 0;
  bool Ask(VideoInputChoice& choice, const std::vector<VideoDeviceInfo>& devices) override;
};

class FakeSerialPorts : public SerialPortService {
 public:
  std::vector<SerialPortInfo> ports;  // none unless the test lists some
  std::vector<SerialPortInfo> Ports() override { return ports; }
};

// The test pattern's clock, moved by hand.
struct FakeVideoClock {
  int64_t microseconds = 0;
  void Advance(double seconds) { microseconds += static_cast<int64_t>(seconds * 1e6); }
};

// Windows shown with ShowModal answer at once: the push button whose caption is the next
// answer is pressed (the default button when none is left or none has that caption), and a
// window still showing after that is hidden, so that nothing waits.
class FakeModalWindows : public ModalWindowService {
 public:
  std::vector<std::string> shown;  // class names, in order
  std::deque<std::string> answers;
  // Called while the window shows, before it is answered.
  std::function<void(Window&)> onShow;
  // Told which button answers, just before it is pressed ("" when none could be).
  std::function<void(Window&, const std::string& caption)> onAnswer;

  void Run(Window& window) override;
};

// Every fake in place for its lifetime, and a record of every runtime event. When it goes it
// closes the windows left open (their Close events still see the fakes), destroys them, puts
// the previous realisations back and resets the runtime's state.
class FakeRuntime {
 public:
  FakeRuntime();
  ~FakeRuntime();
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  FakeProcesses processes;
  FakeKeyboard keyboard;
  FakeMessageBoxes messages;
  FakeFileDialogs files;
  FakeColorPicker colors;
  FakeSystem system;
  FakeScreens screens;
  // The capture devices: the test pattern (720 x 486) is the video input, on a clock that
  // stands still until moved; no serial port; a simulated FireWire bus with a deck on it.
  FakeVideoSettings videoSettings;
  FakeVideoClock videoClock;
  FakeSerialPorts serialPorts;
  SimulatedFireWireBus firewire;
  FakeModalWindows modals;
  std::vector<RuntimeEvent> events;

 private:
  ProcessService* oldProcesses_;
  KeyboardService* oldKeyboard_;
  MessageBoxService* oldMessages_;
  FileDialogService* oldFiles_;
  ColorPickerService* oldColors_;
  SystemService* oldSystem_;
  ScreenService* oldScreens_;
  VideoSettingsService* oldVideoSettings_;
  SerialPortService* oldSerialPorts_;
  FireWireBus* oldFireWire_;
  std::function<int64_t()> oldClock_;
  ModalWindowService* oldModals_;
  int observer_;
};

}  // namespace platform
