#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A tape deck on the FireWire bus, driven with AV/C tape subunit commands, and the FireWire
// device and power messages. The bus is reached through a FireWireBus: the system's (through
// libavc1394 when a FireWire port exists) or a simulated one.

namespace platform {

class Window;

enum class FireWireMessage {
  ServiceIsTerminated,
  ServiceIsSuspended,
  ServiceIsResumed,
  ServiceIsRequestingClose,
  ServiceIsAttemptingOpen,
  ServiceWasClosed,
  ServiceBusyStateChange,
  CanDevicePowerOff,
  DeviceWillPowerOff,
  DeviceWillNotPowerOff,
  DeviceHasPoweredOn,
  CanSystemPowerOff,
  SystemWillPowerOff,
  SystemWillNotPowerOff,
  CanSystemSleep,
  SystemWillSleep,
  SystemWillNotSleep,
  SystemHasPoweredOn,
  FireWireIsRequestingClose,
};
// The message's name ("ServiceIsResumed") and the short text a watcher raises with it.
const char* FireWireMessageName(FireWireMessage message);
std::string FireWireMessageText(FireWireMessage message);
// The message of that name, letter case ignored; false for another name.
bool FindFireWireMessage(const std::string& name, FireWireMessage* message);

// One AV/C unit found on a bus.
class AvcUnit {
 public:
  virtual ~AvcUnit() = default;
  // Opens and closes the unit's command interface; Open answers whether it worked.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Sends a CONTROL command frame; the response is not read.
  virtual void Control(const std::vector<uint8_t>& frame) = 0;
  // Sends a STATUS command frame and answers the response frame (empty: no answer).
  virtual std::vector<uint8_t> Status(const std::vector<uint8_t>& frame) = 0;
};

class FireWireBus {
 public:
  virtual ~FireWireBus() = default;
  // The first AV/C unit with a tape subunit; nullptr when there is none.
  virtual std::unique_ptr<AvcUnit> FindTapeUnit() = 0;
  // Raises `fn` on the event loop for each message of the bus until the returned watch goes.
  class Watch {
   public:
    virtual ~Watch() = default;
  };
  virtual std::unique_ptr<Watch> WatchMessages(std::function<void(FireWireMessage)> fn) = 0;
};
// Installs a bus (nullptr restores the system's); returns the previous one.
FireWireBus* SetFireWireBus(FireWireBus* bus);
FireWireBus& TheFireWireBus();

// A tape deck: not prepared, prepared (Create found it) or open (Commence). Transport commands
// and the time code reach the deck only while it is open; otherwise they do nothing.
class AVC {
 public:
  AVC();
  virtual ~AVC();
  AVC(const AVC&) = delete;
  AVC& operator=(const AVC&) = delete;

  // Finds the first tape deck and prepares it; nothing when it already is.
  void Create();
  // Opens the prepared deck's command interface; nothing when it is open or not prepared.
  void Commence();
  // Closes it again.
  void Cease();
  bool isprimed() const;
  bool exists() const;

  void PlayForward();           // PLAY FORWARD
  void PlayForward(int speed);  // PLAY at forward speed step 0 to 7
  void PlayReverse(int speed);  // PLAY at reverse speed step 0 to 7
  void PlayForwardPause();      // PLAY FORWARD PAUSE
  void WindStop();
  void WindRewind();
  void WindFastForward();
  // The deck's time code as "hh:mm:ss:ff" (each two lower-case hex digits of its BCD byte);
  // empty when the deck gives no answer.
  std::string TimeCode();

 private:
  void Send(uint8_t opcode, uint8_t operand);
  std::unique_ptr<AvcUnit> unit_;
  bool open_ = false;
};

// A watcher of FireWire device and power messages: from its making to its end, Message is
// raised on the event loop for each message, with its short text, inside the runtime's guard
// with the window that owns the watcher.
class FWNotification {
 public:
  explicit FWNotification(Window* owner = nullptr);
  virtual ~FWNotification();
  FWNotification(const FWNotification&) = delete;
  FWNotification& operator=(const FWNotification&) = delete;

  std::function<void(FireWireMessage message, const std::string& text)> Message;

 private:
  Window* owner_;
  std::unique_ptr<FireWireBus::Watch> watch_;
};

// A bus with one simulated tape deck on it (or none): it records each command frame sent to it
// and answers the time-code status with `timecode`; Raise sends a message to the watchers.
class SimulatedFireWireBus : public FireWireBus {
 public:
  bool deckPresent = true;
  bool answersStatus = true;
  uint8_t timecode[4] = {0x01, 0x00, 0x00, 0x00};  // hours, minutes, seconds, frames (BCD)
  std::vector<std::vector<uint8_t>> frames;        // every frame sent, in order
  std::function<void(const std::vector<uint8_t>&)> onFrame;

  std::unique_ptr<AvcUnit> FindTapeUnit() override;
  std::unique_ptr<Watch> WatchMessages(std::function<void(FireWireMessage)> fn) override;
  void Raise(FireWireMessage message);

 private:
  struct Watcher;
  std::vector<Watcher*> watchers_;
};

}  // namespace platform
