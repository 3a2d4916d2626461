#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Serial ports: the system's list of them, and a link to a deck over one of them with the
// Sony 9-pin line settings (38400 baud, 8 data bits, odd parity, 1 stop bit, no flow control,
// DTR off). The link only sends.

namespace platform {

struct SerialPortInfo {
  std::string name;      // as the list shows it ("ttyUSB0")
  std::string location;  // what opens it ("/dev/ttyUSB0")
};

class SerialPortService {
 public:
  virtual ~SerialPortService() = default;
  // The ports in the order the runtime numbers them.
  virtual std::vector<SerialPortInfo> Ports() = 0;
};
// Installs a list of ports (nullptr restores the system's); returns the previous one.
SerialPortService* SetSerialPortService(SerialPortService* service);
std::vector<SerialPortInfo> SerialPorts();

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the port at `index` of SerialPorts() with the line settings above, closing the one
  // open before. False when there is no such port or it cannot be opened; `error` then says
  // why in plain words.
  bool Open(int index, std::string* error = nullptr);
  void Close();
  bool IsOpen() const;
  // The open port's name ("" when none is open).
  std::string Name() const;
  // Writes the bytes and waits until they have left the computer, for at most kWriteLimitMs;
  // nothing is read. False when no port is open or the write failed. A port that fails (gone,
  // refusing, or not taking the bytes in time) is closed, the bytes that did not leave are
  // dropped so that no later write sends them, and `error` says so in plain words, naming
  // the port; a write to a port that is not open leaves `error` alone.
  bool Write(const std::string& bytes, std::string* error = nullptr);
  static constexpr int kWriteLimitMs = 100;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Observers are told every block written to a serial port, with the port's name (the
// acceptance harness logs them); the returned id removes one again.
int AddSerialWriteObserver(std::function<void(const std::string& port, const std::string& bytes)>);
void RemoveSerialWriteObserver(int id);

}  // namespace platform
