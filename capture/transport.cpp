/*
 * Works out what to send and which play state follows, without touching a device or keeping state
 * of its own. Transport answers from a fixed command or, for play in either direction while not
 * stopped, from a step table searched by the current state. The caller must store the returned
 * state, since the next step starts from it. PollTransportKeys turns held keys into actions
 * through its callbacks, and the caller's latch carries a held key from one poll to the next.
 */
#include "capture/transport.h"

#include <array>

#include "capture/deck_commands.h"

namespace capture {

namespace {

// One row of a speed step: the state found, and per link what is sent and the state after it.
struct StepRow {
  int32_t state;
  const char* serial;  // nullptr: nothing
  // Each link has its own next state because their speeds differ: from state 2 a forward step
  // leads to 3 over serial but to 4 over FireWire.
  int32_t serialNext;
  AvcCall avc;
  int32_t avcNext;
};

constexpr AvcCall kNoCall{};
constexpr AvcCall Forward() {
  return {AvcCall::PlayForward, 0};
}
constexpr AvcCall ForwardAt(int speed) {
  return {AvcCall::PlayForwardAt, speed};
}
constexpr AvcCall Reverse(int speed) {
  return {AvcCall::PlayReverse, speed};
}

// One speed towards faster forward play (L or the play button while the deck moves).
constexpr std::array<StepRow, 8> kStepForward{{
    {1, "211345", 2, ForwardAt(2), 2},
    {2, "211355", 3, ForwardAt(4), 4},
    {3, "211365", 4, kNoCall, 3},
    {10, "2001", 1, Forward(), 1},
    {11, "212340", 10, Reverse(0), 10},
    {12, "212345", 11, kNoCall, 12},
    {13, "212355", 12, kNoCall, 13},
    {14, nullptr, 14, Reverse(1), 11},
}};

// One speed towards faster reverse play (J while the deck moves).
constexpr std::array<StepRow, 7> kStepReverse{{
    {1, "212340", 10, Reverse(0), 10},
    {2, "2001", 1, Forward(), 1},
    {3, "211345", 2, kNoCall, 3},
    {4, "211355", 3, ForwardAt(2), 2},
    {10, "212345", 11, Reverse(1), 11},
    {11, "212355", 12, Reverse(4), 14},
    {12, "212365", 13, kNoCall, 12},
}};

// A fixed command of each link.
DeckCommand Command(DeckLink link, std::string_view serial, AvcCall avc) {
  DeckCommand c;
  if (link == DeckLink::Serial) c.serial = std::string(serial);
  if (link == DeckLink::FireWire) c.avc = avc;
  return c;
}

// Looks up the row for the current state and takes the chosen link's half. Play in state 12 over
// serial sends "212345" and leaves 11, one speed slower in reverse; repeated steps pass through 10
// and then reach forward play at 1.
template <size_t N>
TransportStep Step(const std::array<StepRow, N>& table, DeckLink link, int32_t state) {
  if (link == DeckLink::None) return {{}, state};
  for (const StepRow& row : table) {
    if (row.state != state) continue;
    // A null text must become an empty one here, as a std::string cannot be built from a null
    // pointer.
    if (link == DeckLink::Serial) return {{row.serial ? row.serial : "", {}}, row.serialNext};
    return {{"", row.avc}, row.avcNext};
  }
  // The end of a table is the speed limit: state 4 has no forward row, so Play there sends nothing
  // and stays at 4.
  return {{}, state};
}

// Writes decimal digits that BuildCommand later reads as hex, so 85 becomes the byte 0x85, not 85.
// The shuttle passes 20 to 90, which always fits two digits.
std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

DeckLink LinkFor(int32_t controlpref) {
  if (controlpref == 1) return DeckLink::Serial;
  if (controlpref == 2) return DeckLink::FireWire;
  return DeckLink::None;
}

TransportStep Transport(TransportAction action, DeckLink link, int32_t playstatus) {
  using namespace DeckControl422;
  switch (action) {
    case TransportAction::Play:
      if (playstatus != kStopped) return Step(kStepForward, link, playstatus);
      return {Command(link, kPlay, Forward()), 1};
    case TransportAction::PlayReverse:
      if (playstatus != kStopped) return Step(kStepReverse, link, playstatus);
      return {Command(link, kPlayReverse, Reverse(0)), 10};
    case TransportAction::Pause:
      // Pause and Stop send the same serial command and differ only in the FireWire call.
      return {Command(link, kStop, {AvcCall::PlayForwardPause}), kStopped};
    case TransportAction::Stop:
      return {Command(link, kStop, {AvcCall::WindStop}), kStopped};
    case TransportAction::FastForward:
      // Winding keeps the play state, so Play after a wind from stop still starts at normal speed.
      return {Command(link, kFastForward, {AvcCall::WindFastForward}), playstatus};
    case TransportAction::Rewind:
      return {Command(link, kRewind, {AvcCall::WindRewind}), playstatus};
  }
  return {{}, playstatus};
}

ShuttleRange ShuttleRangeFor(int32_t controlpref) {
  if (controlpref == 2) return {0, 16, 8};
  return {0, 30, 15};
}

DeckCommand Shuttle(DeckLink link, int v) {
  DeckCommand c;
  if (link == DeckLink::Serial) {
    using namespace DeckControl422;
    // Speed falls towards the centre: 1 gives 85 and 14 gives 20; the forward side mirrors it,
    // from 20 at 16 to 90 at 30.
    if (v >= 1 && v <= 14) c.serial = std::string(kShuttleReverse) + TwoDigits(90 - 5 * v);
    if (v == 15) c.serial = std::string(kStop);
    if (v >= 16 && v <= 30) c.serial = std::string(kShuttleForward) + TwoDigits(5 * v - 60);
  } else if (link == DeckLink::FireWire) {
    if (v == 0) c.avc = Reverse(7);
    // Position 1 gives reverse step 6 and position 7 gives step 0, normal speed; forward runs from
    // step 1 at 9 to step 7 at 15.
    if (v >= 1 && v <= 7) c.avc = Reverse(7 - v);
    if (v == 8) c.avc = {AvcCall::PlayForwardPause};
    if (v >= 9 && v <= 15) c.avc = ForwardAt(v - 8);
  }
  return c;
}

void PollTransportKeys(KeyLatch& latch, const std::function<bool(int key)>& keyDown,
                       const std::function<int32_t()>& playstatus,
                       const std::function<void(TransportAction)>& act) {
  auto latchkey = [&] { latch.latched = keyDown(latch.targetkey); };
  // The poll that sees the release clears the latch and still returns, so keys act again from the
  // next poll. This makes one press of L one speed step, however long it is held.
  if (latch.latched) {
    latchkey();
    return;
  }
  if (keyDown(kSpaceKey)) {
    act(playstatus() != kStopped ? TransportAction::Pause : TransportAction::Play);
    latch.targetkey = kSpaceKey;
    latchkey();
  }
  // K does not latch, so J or L pressed while K is held still acts in the same poll, starting from
  // the stopped state.
  if (keyDown(kKKey)) act(TransportAction::Pause);
  if (keyDown(kLKey)) {
    act(TransportAction::Play);
    latch.targetkey = kLKey;
    latchkey();
  }
  // With several keys down at once, the last one handled becomes the latch's target, so J replaces
  // Space or L.
  if (keyDown(kJKey)) {
    act(TransportAction::PlayReverse);
    latch.targetkey = kJKey;
    latchkey();
  }
}

}  // namespace capture
