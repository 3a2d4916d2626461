/*
 * Drives a tape deck with short AV/C command frames and passes bus messages on to a handler, both
 * through whichever bus sits in one shared slot. A deck object asks that bus for a unit in Create
 * and opens it in Commence; from then on the transport methods build their frames in Send, which
 * drops them while the unit is closed. Decks and watchers stay with the bus they were made from,
 * so installing another one later does not move them. The simulated bus at the end takes the same
 * calls, records the frames and answers from its public fields.
 */
#include "platform/firewire.h"

#include <algorithm>
#include <cstdio>

#include "platform/dispatch.h"
#include "platform/modules.h"
#include "platform/service_slot.h"
#include "platform/text.h"

namespace platform {

namespace {

#if VXM_HAVE_AVC1394
// The system's bus, in the FireWire module (platform/firewire/), opened at its first use.
FireWireBus* SystemFireWireBus() {
  return &ModuleObject<FireWireBus>(ModuleId::FireWire);
}
#else
// Built without the FireWire libraries: a bus with no deck, which raises no message.
FireWireBus* SystemFireWireBus() {
  struct NoBus : FireWireBus {
    std::unique_ptr<AvcUnit> FindTapeUnit() override { return nullptr; }
    std::unique_ptr<Watch> WatchMessages(std::function<void(FireWireMessage)>) override {
      return std::make_unique<Watch>();
    }
  };
  static NoBus bus;
  return &bus;
}
#endif

struct MessageInfo {
  FireWireMessage message;
  const char* name;
  const char* text;
};

constexpr MessageInfo kMessages[] = {
    {FireWireMessage::ServiceIsTerminated, "ServiceIsTerminated", "The deck was unplugged."},
    {FireWireMessage::ServiceIsSuspended, "ServiceIsSuspended", "The deck is suspended."},
    {FireWireMessage::ServiceIsResumed, "ServiceIsResumed", "The deck has resumed."},
    {FireWireMessage::ServiceIsRequestingClose, "ServiceIsRequestingClose",
     "The deck asks to be closed."},
    {FireWireMessage::ServiceIsAttemptingOpen, "ServiceIsAttemptingOpen",
     "The deck asks to be opened."},
    {FireWireMessage::ServiceWasClosed, "ServiceWasClosed", "The deck was closed."},
    {FireWireMessage::ServiceBusyStateChange, "ServiceBusyStateChange",
     "The deck is busy or free again."},
    {FireWireMessage::CanDevicePowerOff, "CanDevicePowerOff", "May the deck power off?"},
    {FireWireMessage::DeviceWillPowerOff, "DeviceWillPowerOff", "The deck will power off."},
    {FireWireMessage::DeviceWillNotPowerOff, "DeviceWillNotPowerOff",
     "The deck will not power off."},
    {FireWireMessage::DeviceHasPoweredOn, "DeviceHasPoweredOn", "The deck has powered on."},
    {FireWireMessage::CanSystemPowerOff, "CanSystemPowerOff", "May the computer power off?"},
    {FireWireMessage::SystemWillPowerOff, "SystemWillPowerOff", "The computer will power off."},
    {FireWireMessage::SystemWillNotPowerOff, "SystemWillNotPowerOff",
     "The computer will not power off."},
    {FireWireMessage::CanSystemSleep, "CanSystemSleep", "May the computer sleep?"},
    {FireWireMessage::SystemWillSleep, "SystemWillSleep", "The computer will sleep."},
    {FireWireMessage::SystemWillNotSleep, "SystemWillNotSleep", "The computer will not sleep."},
    {FireWireMessage::SystemHasPoweredOn, "SystemHasPoweredOn", "The computer has powered on."},
    {FireWireMessage::FireWireIsRequestingClose, "FireWireIsRequestingClose",
     "FireWire asks to be closed."},
};

// An enumerator without a row in the table falls back to the first row and would be reported as
// ServiceIsTerminated, so a new message needs its row too.
const MessageInfo& Info(FireWireMessage message) {
  for (const MessageInfo& m : kMessages)
    if (m.message == message) return m;
  return kMessages[0];
}

ServiceSlot<FireWireBus> gBus{SystemFireWireBus};

// AV/C frames of the tape subunit (type 4, id 0).
constexpr uint8_t kControl = 0x00, kStatus = 0x01, kTapeSubunit = 0x20;
constexpr uint8_t kPlay = 0xC3, kWind = 0xC4, kTimeCode = 0x51;
constexpr uint8_t kResponseStable = 0x0C;  // IMPLEMENTED/STABLE

}  // namespace

const char* FireWireMessageName(FireWireMessage message) {
  return Info(message).name;
}

std::string FireWireMessageText(FireWireMessage message) {
  return Info(message).text;
}

bool FindFireWireMessage(const std::string& name, FireWireMessage* message) {
  for (const MessageInfo& m : kMessages) {
    if (!StrEq(m.name, name)) continue;
    *message = m.message;
    return true;
  }
  return false;
}

FireWireBus* SetFireWireBus(FireWireBus* bus) {
  return gBus.Install(bus);
}

FireWireBus& TheFireWireBus() {
  return gBus.Get();
}

// The deck.

AVC::AVC() = default;

// An open unit is closed here, while unit_ still exists: members are destroyed only after this
// body.
AVC::~AVC() {
  Cease();
}

void AVC::Create() {
  // A unit once found is kept for the object's life; after a search that found none, the next call
  // searches again.
  if (!unit_) unit_ = TheFireWireBus().FindTapeUnit();
}

void AVC::Commence() {
  // A refused Open leaves open_ false, so Commence may be tried again on the same unit.
  if (unit_ && !open_) open_ = unit_->Open();
}

// The flag pairs each Close with one successful Open, so a second Cease does nothing. The unit
// itself is kept, and Commence can reopen it without a new search.
void AVC::Cease() {
  if (unit_ && open_) unit_->Close();
  open_ = false;
}

bool AVC::isprimed() const {
  return unit_ != nullptr;
}

bool AVC::exists() const {
  return open_;
}

void AVC::Send(uint8_t opcode, uint8_t operand) {
  // Being open implies that unit_ is set, since only Commence raises the flag and nothing resets
  // the pointer.
  if (!open_) return;
  unit_->Control({kControl, kTapeSubunit, opcode, operand});
}

void AVC::PlayForward() {
  Send(kPlay, 0x75);
}

void AVC::PlayForward(int speed) {
  // The clamp keeps the sum within the eight codes 0x38 to 0x3F: step 3 gives 0x3B, and 9 is taken
  // as 7 and gives 0x3F, where unclamped it would give 0x41.
  Send(kPlay, static_cast<uint8_t>(0x38 + std::clamp(speed, 0, 7)));
}

void AVC::PlayReverse(int speed) {
  Send(kPlay, static_cast<uint8_t>(0x48 + std::clamp(speed, 0, 7)));
}

void AVC::PlayForwardPause() {
  Send(kPlay, 0x7D);
}

void AVC::WindStop() {
  Send(kWind, 0x60);
}

void AVC::WindRewind() {
  Send(kWind, 0x65);
}

void AVC::WindFastForward() {
  Send(kWind, 0x75);
}

std::string AVC::TimeCode() {
  if (!open_) return {};
  const std::vector<uint8_t> r =
      unit_->Status({kStatus, kTapeSubunit, kTimeCode, 0x71, 0xFF, 0xFF, 0xFF, 0xFF});
  // The size test protects the reads up to r[7] below; a reply with any other response code counts
  // as no answer.
  if (r.size() < 8 || r[0] != kResponseStable) return {};
  char text[16];
  // The reply carries frames first and hours last, so it is read backwards: bytes 4 to 7 of 12 34
  // 56 01 print as "01:56:34:12". Hex output of a BCD byte shows its decimal digits directly.
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x", r[7], r[6], r[5], r[4]);
  return text;
}

// The watcher.

FWNotification::FWNotification(Window* owner) : owner_(owner) {
  // Message is looked up at each bus message, so it may be set or replaced after construction. The
  // callback holds this object's address; watch_ is the last member and is therefore destroyed
  // first, while Message still exists.
  watch_ = TheFireWireBus().WatchMessages([this](FireWireMessage m) {
    Dispatch(owner_, [&] {
      if (Message) Message(m, FireWireMessageText(m));
    });
  });
}

FWNotification::~FWNotification() = default;

// The simulated bus.

namespace {

// Keeps a reference to its bus, which must outlive it. The bus's fields are read at each call, so
// changing them affects units already handed out.
class SimulatedUnit : public AvcUnit {
 public:
  explicit SimulatedUnit(SimulatedFireWireBus& bus) : bus_(bus) {}
  bool Open() override { return bus_.deckPresent; }
  void Close() override {}
  void Control(const std::vector<uint8_t>& frame) override { Record(frame); }
  std::vector<uint8_t> Status(const std::vector<uint8_t>& frame) override {
    // Recorded before the presence test, so a status request that gets no answer still appears in
    // the list.
    Record(frame);
    if (!bus_.answersStatus || !bus_.deckPresent) return {};
    std::vector<uint8_t> r = frame;
    r[0] = kResponseStable;
    if (r.size() >= 8 && r[2] == kTimeCode)
      for (int i = 0; i < 4; ++i) r[7 - i] = bus_.timecode[i];
    return r;
  }

 private:
  void Record(const std::vector<uint8_t>& frame) {
    bus_.frames.push_back(frame);
    // Called after the frame is stored, so the callback finds it as the last entry of frames.
    if (bus_.onFrame) bus_.onFrame(frame);
  }
  SimulatedFireWireBus& bus_;
};

}  // namespace

// Enters itself in the bus's list when made and leaves it when destroyed. The list does not own
// it: the caller holds the watcher, and the bus must outlive it.
struct SimulatedFireWireBus::Watcher : FireWireBus::Watch {
  Watcher(SimulatedFireWireBus& b, std::function<void(FireWireMessage)> f)
      : bus(b), fn(std::move(f)) {
    bus.watchers_.push_back(this);
  }
  ~Watcher() override { std::erase(bus.watchers_, this); }
  SimulatedFireWireBus& bus;
  std::function<void(FireWireMessage)> fn;
};

std::unique_ptr<AvcUnit> SimulatedFireWireBus::FindTapeUnit() {
  if (!deckPresent) return nullptr;
  return std::make_unique<SimulatedUnit>(*this);
}

std::unique_ptr<FireWireBus::Watch> SimulatedFireWireBus::WatchMessages(
    std::function<void(FireWireMessage)> fn) {
  return std::make_unique<Watcher>(*this, std::move(fn));
}

void SimulatedFireWireBus::Raise(FireWireMessage message) {
  // A handler may release a watcher (and make a new one): tell those alive at each turn.
  const std::vector<Watcher*> watchers = watchers_;
  // The loop runs over the copy because a handler may change watchers_; a pointer is followed only
  // once it is found in the live list.
  for (Watcher* w : watchers)
    if (std::find(watchers_.begin(), watchers_.end(), w) != watchers_.end()) w->fn(message);
}

}  // namespace platform
