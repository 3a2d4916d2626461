#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The deck transport as rules: what each transport action, step and shuttle position sends over
// the chosen link, and the play state it leaves. The capture window carries the commands out.
namespace capture {

// The play state (`playstatus`): 86 stopped or paused, 1 to 4 forward (1 normal play), 10 to 14
// reverse (10 normal-speed reverse).
inline constexpr int32_t kStopped = 86;

// The link the deck is driven over, as `controlpref` chooses it: 1 RS-422, 2 FireWire.
enum class DeckLink { None, Serial, FireWire };
DeckLink LinkFor(int32_t controlpref);

// One call of the FireWire deck unit.
struct AvcCall {
  enum Op {
    None,
    PlayForward,       // normal forward play
    PlayForwardAt,     // forward play at speed step `speed` (1 to 7)
    PlayReverse,       // reverse play at speed step `speed` (0 normal, 1 to 7 faster)
    PlayForwardPause,  // pause
    WindStop,
    WindRewind,
    WindFastForward,
  };
  Op op = None;
  int speed = 0;
  bool operator==(const AvcCall&) const = default;
};

// What one action sends: an RS-422 command text, or a FireWire call, or nothing.
struct DeckCommand {
  std::string serial;  // empty: nothing for the serial link
  AvcCall avc;         // None: nothing for the FireWire deck
  bool operator==(const DeckCommand&) const = default;
};

enum class TransportAction { Play, PlayReverse, Pause, Stop, FastForward, Rewind };

struct TransportStep {
  DeckCommand command;
  int32_t playstatus;
};
// The action from the play state `playstatus` over `link`. Play and reverse play from a stop
// start normal play; in any other state they step one speed towards faster forward (Play) or
// faster reverse (PlayReverse), where a state without a step sends nothing and stays. With no
// link nothing is sent, but play, reverse play, pause and stop still change the state.
TransportStep Transport(TransportAction action, DeckLink link, int32_t playstatus);

// The shuttle slider's range: 0 to 16 about 8 for FireWire, else 0 to 30 about 15.
struct ShuttleRange {
  int minimum, maximum, centre;
};
ShuttleRange ShuttleRangeFor(int32_t controlpref);
// What the shuttle sends at `value`. It never changes the play state. The reverse end of the
// RS-422 range (0) and the forward end of the FireWire range (16) send nothing.
DeckCommand Shuttle(DeckLink link, int value);

// The transport keys, as Mac virtual key codes.
inline constexpr int kSpaceKey = 49, kKKey = 40, kLKey = 37, kJKey = 38;

// The key latch of the capture window (`latched`, `targetkey`).
struct KeyLatch {
  bool latched = false;
  int32_t targetkey = 0;
};
// One poll of the transport keys. While a latched key is held only the latch is watched;
// otherwise Space (pause, or play when stopped), K (pause, on every poll while held), L (play)
// and J (reverse play) act in that order, and Space, L and J latch. `playstatus` tells Space
// which it is; `act` runs each action at once, so a later key sees the state it left.
void PollTransportKeys(KeyLatch& latch, const std::function<bool(int key)>& keyDown,
                       const std::function<int32_t()>& playstatus,
                       const std::function<void(TransportAction)>& act);

}  // namespace capture
