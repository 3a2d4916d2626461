// The FireWire deck's AV/C frames on a simulated bus, its states, and the message watchers.
#include <gtest/gtest.h>

#include "platform/firewire.h"

namespace {

using Frame = std::vector<uint8_t>;

// Each test gets a fresh simulated bus. SetFireWireBus hands back the bus it replaces, and
// TearDown puts that one back before bus_ is destroyed, so no later test reaches a dead bus.
class FireWireTest : public ::testing::Test {
 protected:
  void SetUp() override { old_ = platform::SetFireWireBus(&bus_); }
  void TearDown() override { platform::SetFireWireBus(old_); }
  platform::SimulatedFireWireBus bus_;
  platform::FireWireBus* old_ = nullptr;
};

TEST_F(FireWireTest, TransportCommandsAreTapeSubunitControlFrames) {
  platform::AVC deck;
  deck.Create();
  deck.Commence();
  ASSERT_TRUE(deck.isprimed() && deck.exists());
  deck.PlayForward();
  // A speed is added to a base opcode: forward 2 gives 0x38 + 2 = 0x3A and 7 gives 0x3F, while
  // reverse 4 gives 0x48 + 4 = 0x4C. Without a speed, forward play is 0x75.
  deck.PlayForward(2);
  deck.PlayForward(7);
  deck.PlayReverse(0);
  deck.PlayReverse(4);
  deck.PlayForwardPause();
  deck.WindStop();
  deck.WindRewind();
  deck.WindFastForward();
  EXPECT_EQ(bus_.frames, (std::vector<Frame>{
                             {0x00, 0x20, 0xC3, 0x75},
                             {0x00, 0x20, 0xC3, 0x3A},
                             {0x00, 0x20, 0xC3, 0x3F},
                             {0x00, 0x20, 0xC3, 0x48},
                             {0x00, 0x20, 0xC3, 0x4C},
                             {0x00, 0x20, 0xC3, 0x7D},
                             {0x00, 0x20, 0xC4, 0x60},
                             {0x00, 0x20, 0xC4, 0x65},
                             {0x00, 0x20, 0xC4, 0x75},
                         }));
}

TEST_F(FireWireTest, TimeCodeIsTheStatusAnswerInHexOrEmpty) {
  platform::AVC deck;
  deck.Create();
  deck.Commence();
  // Each byte holds two decimal digits as hex nibbles, so 0x29 must print as 29 and not as 41.
  bus_.timecode[0] = 0x01;
  bus_.timecode[1] = 0x23;
  bus_.timecode[2] = 0x45;
  bus_.timecode[3] = 0x29;
  EXPECT_EQ(deck.TimeCode(), "01:23:45:29");
  EXPECT_EQ(bus_.frames.back(), (Frame{0x01, 0x20, 0x51, 0x71, 0xFF, 0xFF, 0xFF, 0xFF}));
  bus_.answersStatus = false;
  EXPECT_EQ(deck.TimeCode(), "");
}

TEST_F(FireWireTest, ADeckNotPreparedOrNotOpenIsSentNothing) {
  platform::AVC deck;
  deck.PlayForward();  // not prepared: no exception, nothing sent
  deck.Commence();
  EXPECT_FALSE(deck.exists());
  // The earlier Commence had no effect and is not remembered: Create alone leaves the deck primed
  // but not open.
  deck.Create();
  EXPECT_TRUE(deck.isprimed());
  deck.WindStop();  // prepared, not open
  EXPECT_EQ(deck.TimeCode(), "");
  EXPECT_TRUE(bus_.frames.empty());
  deck.Commence();
  deck.Cease();
  EXPECT_FALSE(deck.exists());
  deck.WindStop();
  // Still empty after a Commence and a Cease, so opening and closing send no frames of their own.
  EXPECT_TRUE(bus_.frames.empty());

  // Must be set before Create, which looks for the deck and leaves it unprimed when there is none.
  bus_.deckPresent = false;
  platform::AVC none;
  none.Create();
  none.Commence();
  EXPECT_FALSE(none.isprimed());
  EXPECT_FALSE(none.exists());
}

TEST_F(FireWireTest, WatchersHearMessagesUntilReleased) {
  std::vector<std::string> heard;
  // Held by pointer so that reset can end the watch between the two messages; only the first may
  // be heard.
  auto watcher = std::make_unique<platform::FWNotification>();
  watcher->Message = [&](platform::FireWireMessage m, const std::string& text) {
    heard.push_back(std::string(platform::FireWireMessageName(m)) + ": " + text);
  };
  bus_.Raise(platform::FireWireMessage::ServiceIsResumed);
  watcher.reset();
  bus_.Raise(platform::FireWireMessage::ServiceIsSuspended);
  EXPECT_EQ(heard, (std::vector<std::string>{"ServiceIsResumed: The deck has resumed."}));
}

// On this machine's own bus (no FireWire port here, nor on CI) nothing fails.
TEST(SystemFireWire, NoPortMeansNoDeck) {
  // Plain TEST without the fixture, so no simulated bus is put in place here.
  platform::AVC deck;
  deck.Create();
  deck.Commence();
  deck.PlayForward();
  EXPECT_EQ(deck.TimeCode(), "");
  platform::FWNotification watcher;
}

}  // namespace
