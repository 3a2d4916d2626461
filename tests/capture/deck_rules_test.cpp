// The deck's rules without a window: RS-422 command blocks, the transport's states on both
// links, the shuttle and the transport keys.
#include <gtest/gtest.h>

#include <set>

#include "capture/deck_commands.h"
#include "capture/transport.h"
#include "tests/capture/hex.h"

namespace {

using capture::AvcCall;
using capture::DeckCommand;
using capture::DeckLink;
using capture::TransportAction;
using testing_capture::Hex;

// A command is written as hex digits, two to a byte, and the block adds one byte holding the sum
// of the others: 21 + 13 + 45 = 79, all in hex. The rows with 85 and 90 carry bytes above 127,
// which a signed char holds as negative, so they would show a sign slipping into the block or its
// sum.
TEST(DeckCommands, BlocksEndWithTheirSumAndKeepBytesAbove127) {
  const std::pair<const char*, const char*> cases[] = {
      {"2001", "20 01 21"},      {"2000", "20 00 20"},      {"2010", "20 10 30"},
      {"2020", "20 20 40"},      {"212340", "21 23 40 84"}, {"211345", "21 13 45 79"},
      {"212385", "21 23 85 C9"}, {"211390", "21 13 90 C4"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(Hex(DeckControl422::BuildCommand(text)), bytes);
  // Speed digits are read as hex: "20" is the byte 0x20, not twenty.
  EXPECT_EQ(DeckControl422::HextoAscii("90"), std::string(1, '\x90'));
  EXPECT_EQ(DeckControl422::HextoAscii("20"), std::string(1, '\x20'));
}

// Presses one action again and again from a stop; the commands sent and the states passed.
struct Walk {
  // Runs in step with states: sent[i] is the command of the press that led to states[i]. The
  // starting state is not recorded.
  std::vector<DeckCommand> sent;
  std::vector<int32_t> states;
};
// Feeds the state a step returns into the next one, as repeated presses do. Three Play presses on
// FireWire from a stop give the states 1, 2, 4.
Walk Press(TransportAction action, DeckLink link, int times, int32_t from = capture::kStopped) {
  Walk w;
  int32_t state = from;
  for (int i = 0; i < times; ++i) {
    const capture::TransportStep step = capture::Transport(action, link, state);
    w.sent.push_back(step.command);
    // Records the new state and carries it into the next round in one assignment; without it each
    // press would start again from the same state.
    w.states.push_back(state = step.playstatus);
  }
  return w;
}
DeckCommand Serial(const char* text) {
  return {text, {}};
}
// The speed stays 0 for calls that take none, such as a pause or a wind.
DeckCommand Avc(AvcCall::Op op, int speed = 0) {
  return {"", {op, speed}};
}
const DeckCommand kNothing{};

// States 1 to 4 run forward and 10 to 14 in reverse, the first of each being normal speed. RS-422
// has three faster steps each way, FireWire two, so FireWire passes from 2 to 4 and from 11 to 14.
// Each walk makes one press more than there are states, to show that a press at the end sends
// nothing and keeps the state.
TEST(Transport, LAndJWalkThroughTheSpeedsAndStopAtTheEnd) {
  const Walk l422 = Press(TransportAction::Play, DeckLink::Serial, 5);
  EXPECT_EQ(l422.states, (std::vector<int32_t>{1, 2, 3, 4, 4}));
  EXPECT_EQ(l422.sent, (std::vector<DeckCommand>{Serial("2001"), Serial("211345"), Serial("211355"),
                                                 Serial("211365"), kNothing}));
  const Walk j422 = Press(TransportAction::PlayReverse, DeckLink::Serial, 5);
  EXPECT_EQ(j422.states, (std::vector<int32_t>{10, 11, 12, 13, 13}));
  EXPECT_EQ(j422.sent, (std::vector<DeckCommand>{Serial("212340"), Serial("212345"),
                                                 Serial("212355"), Serial("212365"), kNothing}));

  const Walk lfw = Press(TransportAction::Play, DeckLink::FireWire, 4);
  EXPECT_EQ(lfw.states, (std::vector<int32_t>{1, 2, 4, 4}));
  EXPECT_EQ(lfw.sent,
            (std::vector<DeckCommand>{Avc(AvcCall::PlayForward), Avc(AvcCall::PlayForwardAt, 2),
                                      Avc(AvcCall::PlayForwardAt, 4), kNothing}));
  const Walk jfw = Press(TransportAction::PlayReverse, DeckLink::FireWire, 4);
  EXPECT_EQ(jfw.states, (std::vector<int32_t>{10, 11, 14, 14}));
  EXPECT_EQ(jfw.sent,
            (std::vector<DeckCommand>{Avc(AvcCall::PlayReverse, 0), Avc(AvcCall::PlayReverse, 1),
                                      Avc(AvcCall::PlayReverse, 4), kNothing}));
}

// A step sends the command of the state it arrives at, whichever side it comes from: reaching 12
// sends 212355 both on the way up from 11 and on the way down from 13.
TEST(Transport, TheOtherKeyStepsBackThroughNormalPlayIntoTheOtherDirection) {
  // RS-422: from fast reverse, L walks down to normal reverse, then into forward play.
  const Walk back = Press(TransportAction::Play, DeckLink::Serial, 4, 13);
  EXPECT_EQ(back.states, (std::vector<int32_t>{12, 11, 10, 1}));
  EXPECT_EQ(back.sent, (std::vector<DeckCommand>{Serial("212355"), Serial("212345"),
                                                 Serial("212340"), Serial("2001")}));
  const Walk fwd = Press(TransportAction::PlayReverse, DeckLink::Serial, 4, 4);
  EXPECT_EQ(fwd.states, (std::vector<int32_t>{3, 2, 1, 10}));
  EXPECT_EQ(fwd.sent, (std::vector<DeckCommand>{Serial("211355"), Serial("211345"), Serial("2001"),
                                                Serial("212340")}));
  // FireWire: 14 back to 11, 10 and forward play; 4 back to 2, 1 and reverse play.
  EXPECT_EQ(Press(TransportAction::Play, DeckLink::FireWire, 3, 14).states,
            (std::vector<int32_t>{11, 10, 1}));
  const Walk fwBack = Press(TransportAction::PlayReverse, DeckLink::FireWire, 3, 4);
  EXPECT_EQ(fwBack.states, (std::vector<int32_t>{2, 1, 10}));
  EXPECT_EQ(fwBack.sent.front(), Avc(AvcCall::PlayForwardAt, 2));
}

// The link can be changed while the window keeps its play state, so a state of one link may meet
// the other. Play must then neither send a speed meant for another state nor move the state.
TEST(Transport, StatesLeftByTheOtherLinkHaveNoStep) {
  // 3, 12 and 13 are RS-422 states, 14 a FireWire one: the other link sends nothing there.
  for (int32_t state : {3, 12, 13})
    for (auto action : {TransportAction::Play, TransportAction::PlayReverse}) {
      const auto step = capture::Transport(action, DeckLink::FireWire, state);
      EXPECT_EQ(step.command, kNothing) << state;
      EXPECT_EQ(step.playstatus, state);
    }
  const auto step = capture::Transport(TransportAction::Play, DeckLink::Serial, 14);
  EXPECT_EQ(step.command, kNothing);
  EXPECT_EQ(step.playstatus, 14);
}

// RS-422 uses the block 2000 for both pause and stop, while FireWire has a call for each. The
// winds return the state they were given, so a later play key steps on from there. Without a link,
// a second Play stays at 1 instead of climbing to 2.
TEST(Transport, PauseStopAndTheWindsPerLink) {
  struct Case {
    TransportAction action;
    DeckLink link;
    int32_t from;
    DeckCommand sent;
    int32_t after;
  } cases[] = {
      {TransportAction::Pause, DeckLink::Serial, 12, Serial("2000"), 86},
      {TransportAction::Pause, DeckLink::FireWire, 2, Avc(AvcCall::PlayForwardPause), 86},
      {TransportAction::Stop, DeckLink::Serial, 1, Serial("2000"), 86},
      {TransportAction::Stop, DeckLink::FireWire, 1, Avc(AvcCall::WindStop), 86},
      {TransportAction::FastForward, DeckLink::Serial, 2, Serial("2010"), 2},
      {TransportAction::FastForward, DeckLink::FireWire, 86, Avc(AvcCall::WindFastForward), 86},
      {TransportAction::Rewind, DeckLink::Serial, 10, Serial("2020"), 10},
      {TransportAction::Rewind, DeckLink::FireWire, 4, Avc(AvcCall::WindRewind), 4},
      // No link chosen: nothing is sent, but play and pause still move the state.
      {TransportAction::Play, DeckLink::None, 86, kNothing, 1},
      {TransportAction::Play, DeckLink::None, 1, kNothing, 1},
      {TransportAction::PlayReverse, DeckLink::None, 86, kNothing, 10},
      {TransportAction::Pause, DeckLink::None, 1, kNothing, 86},
  };
  for (const Case& c : cases) {
    const auto step = capture::Transport(c.action, c.link, c.from);
    EXPECT_EQ(step.command, c.sent) << static_cast<int>(c.action) << " from " << c.from;
    EXPECT_EQ(step.playstatus, c.after) << static_cast<int>(c.action) << " from " << c.from;
  }
  // These are the numbers the Deck Control Settings store in controlpref.
  EXPECT_EQ(capture::LinkFor(0), DeckLink::None);
  EXPECT_EQ(capture::LinkFor(1), DeckLink::Serial);
  EXPECT_EQ(capture::LinkFor(2), DeckLink::FireWire);
}

// On RS-422 the speed digits start at 20 beside the centre, 15, and grow by 5 a step: 22 is seven
// steps above it, so 20 + 6 * 5 = 50 gives 211350. On FireWire the reverse speed is 7 - v and the
// forward speed v - 8, so 1 gives 6 and 15 gives 7. Serial 0 and FireWire 16 lie within the
// slider's range but send nothing.
TEST(Shuttle, ValuesAndRangesPerLink) {
  const std::pair<int, DeckCommand> serial[] = {
      {0, kNothing},          {1, Serial("212385")},  {7, Serial("212355")},
      {14, Serial("212320")}, {15, Serial("2000")},   {16, Serial("211320")},
      {22, Serial("211350")}, {30, Serial("211390")}, {31, kNothing},
  };
  for (const auto& [v, sent] : serial) EXPECT_EQ(capture::Shuttle(DeckLink::Serial, v), sent) << v;
  const std::pair<int, DeckCommand> firewire[] = {
      {0, Avc(AvcCall::PlayReverse, 7)},
      {1, Avc(AvcCall::PlayReverse, 6)},
      {7, Avc(AvcCall::PlayReverse, 0)},
      {8, Avc(AvcCall::PlayForwardPause)},
      {9, Avc(AvcCall::PlayForwardAt, 1)},
      {15, Avc(AvcCall::PlayForwardAt, 7)},
      {16, kNothing},
  };
  for (const auto& [v, sent] : firewire)
    EXPECT_EQ(capture::Shuttle(DeckLink::FireWire, v), sent) << v;
  EXPECT_EQ(capture::Shuttle(DeckLink::None, 20), kNothing);

  // The range is looked up by the stored preference number, not by DeckLink. Its centre is the
  // value at which Shuttle halts the deck: 15 sends 2000, 8 the pause call.
  const auto fw = capture::ShuttleRangeFor(2), other = capture::ShuttleRangeFor(0);
  EXPECT_EQ((std::tuple{fw.minimum, fw.maximum, fw.centre}), (std::tuple{0, 16, 8}));
  EXPECT_EQ((std::tuple{other.minimum, other.maximum, other.centre}), (std::tuple{0, 30, 15}));
}

// The keys held down, the play state, and the actions the polls ran.
struct Keys {
  std::set<int> down;
  int32_t state = capture::kStopped;
  // Lives across polls; this memory is what tells a key still held from a new press.
  capture::KeyLatch latch;
  std::vector<TransportAction> acted;

  // The poll gets three callbacks: is this key down, what is the play state, and run this action.
  // The action moves the state through the RS-422 rules, so later keys and polls see its result.
  void Poll(int times = 1) {
    for (int i = 0; i < times; ++i)
      capture::PollTransportKeys(
          latch, [this](int k) { return down.count(k) != 0; }, [this] { return state; },
          [this](TransportAction a) {
            acted.push_back(a);
            state = capture::Transport(a, DeckLink::Serial, state).playstatus;
          });
  }
};

TEST(TransportKeys, SpaceLAndJActOncePerPressWhileKRepeats) {
  Keys k;
  k.down = {capture::kLKey};
  k.Poll(30);  // held for a second: one step
  EXPECT_EQ(k.acted, (std::vector<TransportAction>{TransportAction::Play}));
  k.down.clear();
  k.Poll();  // seen up: the latch clears, nothing acts
  k.down = {capture::kLKey};
  k.Poll(3);
  EXPECT_EQ(k.acted.size(), 2u);
  // Two presses of L from a stop: 86 to 1, then 1 to 2.
  EXPECT_EQ(k.state, 2);

  // While L is held and latched, no other key acts.
  k.down.insert(capture::kKKey);
  k.Poll(2);
  EXPECT_EQ(k.acted.size(), 2u);

  k.down = {capture::kKKey};
  k.acted.clear();
  // L is up now, so this poll spends itself on clearing the latch and K, though down, does not
  // act. The three polls after it give the three pauses, as K does not latch.
  k.Poll();  // the latch clears on this poll only
  k.Poll(3);
  EXPECT_EQ(k.acted, std::vector<TransportAction>(3, TransportAction::Pause));
  EXPECT_EQ(k.state, capture::kStopped);

  k.down = {capture::kSpaceKey};
  k.acted.clear();
  k.Poll(2);
  k.down.clear();
  k.Poll();
  k.down = {capture::kSpaceKey};
  k.Poll();
  // Space chooses by the play state: from a stop it plays, which makes the state 1, and at the
  // next press it pauses.
  EXPECT_EQ(k.acted, (std::vector<TransportAction>{TransportAction::Play, TransportAction::Pause}));
}

// The keys are kept in a std::set, so the order in which they are listed here has no effect; the
// order of the actions comes from the poll itself, which looks at L before J.
TEST(TransportKeys, KeysOfOnePollActInOrderAndTheLastLatches) {
  Keys k;
  k.down = {capture::kLKey, capture::kJKey};
  k.Poll();
  EXPECT_EQ(k.acted,
            (std::vector<TransportAction>{TransportAction::Play, TransportAction::PlayReverse}));
  EXPECT_EQ(k.state, 10);  // play from a stop, then one step towards reverse
  // J acted last and replaced L as the key whose release clears the latch.
  EXPECT_EQ(k.latch.targetkey, capture::kJKey);
  k.down = {capture::kLKey};  // J released: the latch clears although L is still down
  k.Poll();
  EXPECT_FALSE(k.latch.latched);
}

}  // namespace
