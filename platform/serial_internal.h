#pragma once
// Shared by the serial port's realisation and its tests only; never included by the program.
#include <chrono>
#include <functional>
#include <string>

class QSerialPort;

namespace platform::internal {

// Gives a port the deck's line settings (before it is opened).
void ApplyDeckLineSettings(QSerialPort& port);

using SerialClock = std::chrono::steady_clock;
// Writes the bytes to a port's descriptor (non-blocking) and waits until they have left it, or
// until `deadline` as `now` tells the time. Empty when they have left, else why not.
std::string SendWithin(int fd, const std::string& bytes, SerialClock::time_point deadline,
                       const std::function<SerialClock::time_point()>& now = SerialClock::now);

}  // namespace platform::internal
