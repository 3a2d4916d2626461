// The serial link to a deck: its line settings, and the bytes that reach the other end of a
// pseudo-terminal pair.
#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTemporaryDir>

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

}  // namespace
