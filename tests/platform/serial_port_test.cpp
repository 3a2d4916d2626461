// The serial link to a deck: its line settings, and the bytes that reach the other end of a
// pseudo-terminal pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPort>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>

#include "harness/pty_pair.h"
#include "platform/serial_internal.h"
#include "platform/serial_port.h"

namespace {

// A pty keeps no parity, so the settings are checked on the port itself.
TEST(SerialPort, DeckLineSettings) {
  QSerialPort port;
  platform::internal::ApplyDeckLineSettings(port);
  EXPECT_EQ(port.baudRate(), 38400);
  EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
  EXPECT_EQ(port.parity(), QSerialPort::OddParity);
  EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
  EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl);
}

class PortList : public platform::SerialPortService {
 public:
  std::vector<platform::SerialPortInfo> Ports() override { return list; }
  std::vector<platform::SerialPortInfo> list;
};

TEST(SerialPort, WritesReachTheOtherEndWholeAndUnchanged) {
  QTemporaryDir dir;
  harness::PtyPair pty(dir.path().toStdString());
  ASSERT_TRUE(pty.Ready()) << pty.Error();
  PortList ports;
  ports.list = {{"missing", dir.path().toStdString() + "/nothing"}, {"deck", pty.DeckEnd()}};
  auto* old = platform::SetSerialPortService(&ports);

  platform::SerialPort port;
  std::string error;
  EXPECT_FALSE(port.Open(0, &error));
  EXPECT_EQ(error, "The serial port \"missing\" could not be opened: it is not there.");
  EXPECT_FALSE(port.Open(2, &error));
  EXPECT_EQ(error, "There is no serial port number 3.");
  EXPECT_FALSE(port.Write("\x20\x00\x20"));

  ASSERT_TRUE(port.Open(1, &error)) << error;
  EXPECT_EQ(port.Name(), "deck");
  const std::string block("\x21\x23\x85\xC9", 4);
  EXPECT_TRUE(port.Write(block));
  EXPECT_TRUE(port.Write(std::string("\x20\x00\x20", 3)));
  EXPECT_EQ(pty.Read(7), block + std::string("\x20\x00\x20", 3));
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  platform::SetSerialPortService(old);
}

// A port that goes away (also one that can no longer say what it holds), or stops taking bytes,
// is closed with the failure said once, and the bytes it did not take are dropped: nothing of
// them reaches the deck later.
TEST(SerialPort, APortThatFailsIsClosedAndWhatItDidNotTakeIsDropped) {
  struct Case {
    const char* what;
    std::function<void(harness::PtyPair&, int deckSide)> fail;
    const char* bytes;
    const char* error;
  };
  const std::string gone = "The serial port \"deck\" stopped working: it is not there any more.";
  const Case cases[] = {
      {"the pair ended", [](harness::PtyPair& pty, int) { pty.End(); }, "stale", gone.c_str()},
      // Nothing to hand over, only the question of what the port still holds, which fails.
      {"the pair ended, nothing to send", [](harness::PtyPair& pty, int) { pty.End(); }, "",
       gone.c_str()},
      {"output held", [](harness::PtyPair&, int deckSide) { tcflow(deckSide, TCOOFF); }, "stale",
       "The serial port \"deck\" stopped working: the bytes did not leave it within 100 "
       "milliseconds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    harness::PtyPair pty(dir.path().toStdString());
    ASSERT_TRUE(pty.Ready()) << pty.Error();
    PortList ports;
    ports.list = {{"deck", pty.DeckEnd()}};
    auto* old = platform::SetSerialPortService(&ports);
    const int deckSide = open(pty.DeckEnd().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    platform::SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(0, &error)) << error;

    c.fail(pty, deckSide);
    EXPECT_FALSE(port.Write(c.bytes, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(port.IsOpen());
    error.clear();
    EXPECT_FALSE(port.Write("later", &error));
    EXPECT_EQ(error, "");  // said once

    if (pty.Ready()) {  // the port takes bytes again
      tcflow(deckSide, TCOON);
      ASSERT_TRUE(port.Open(0, &error)) << error;
      EXPECT_TRUE(port.Write("fresh"));
      EXPECT_EQ(pty.Read(5, 300), "fresh");
    }
    close(deckSide);
    platform::SetSerialPortService(old);
  }
}

// The time left is read once for each wait: with the deadline falling between two readings of
// the clock, a port that takes nothing still ends the write (poll given a time below nothing
// would wait for ever).
TEST(SerialPort, AWriteToAPortThatTakesNothingEndsAtItsDeadline) {
  QTemporaryDir dir;
  harness::PtyPair pty(dir.path().toStdString());
  ASSERT_TRUE(pty.Ready()) << pty.Error();
  const int fd = open(pty.DeckEnd().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  tcflow(fd, TCOOFF);  // the port takes no bytes

  using platform::internal::SerialClock;
  const SerialClock::time_point start = SerialClock::now();
  int readings = 0;
  // Each reading of the clock is 3 ms after the one before; the deadline lies between the
  // first two.
  const auto now = [&] { return start + std::chrono::microseconds(1500 + 3000 * readings++); };
  auto write = std::async(std::launch::async, [&] {
    return platform::internal::SendWithin(fd, "block", start + std::chrono::milliseconds(3), now);
  });
  const bool ended = write.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  tcflow(fd, TCOON);  // frees a write that waits for ever, so that the test can end
  EXPECT_TRUE(ended) << "the write waited past its deadline";
  EXPECT_EQ(write.get(), "the bytes did not leave it within 100 milliseconds");
  close(fd);
}

}  // namespace
