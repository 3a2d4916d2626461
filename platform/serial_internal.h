#pragma once
// Shared by the serial port's realisation and its tests only; never included by the program.
class QSerialPort;

namespace platform::internal {

// Gives a port the deck's line settings (before it is opened).
void ApplyDeckLineSettings(QSerialPort& port);

}  // namespace platform::internal
