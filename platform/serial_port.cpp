#include "platform/serial_port.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <filesystem>

#include "platform/observers.h"
#include "platform/qt_internal.h"
#include "platform/serial_internal.h"
#include "platform/service_slot.h"

namespace platform {

namespace {

// The serial devices the system knows, then the virtual serial ports: links in /dev named
// tty... that lead to a pseudo-terminal (as socat makes them, "link=/dev/ttyV0"), which the
// system's own list leaves out.
class SystemSerialPorts : public SerialPortService {
 public:
  std::vector<SerialPortInfo> Ports() override {
    std::vector<SerialPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
      ports.push_back({internal::S(info.portName()), internal::S(info.systemLocation())});
    std::vector<SerialPortInfo> virtualPorts;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/dev", ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("tty", 0) != 0 || !e.is_symlink(ec)) continue;
      const fs::path target = fs::canonical(e.path(), ec);
      if (ec || target.parent_path() != "/dev/pts") continue;
      virtualPorts.push_back({name, e.path().string()});
    }
    std::sort(virtualPorts.begin(), virtualPorts.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    ports.insert(ports.end(), virtualPorts.begin(), virtualPorts.end());
    return ports;
  }
};

ServiceSlot<SerialPortService> gService{
    []() -> SerialPortService* { return new SystemSerialPorts; }};

ObserverList<const std::string&, const std::string&>& WriteObservers() {
  static ObserverList<const std::string&, const std::string&> observers;
  return observers;
}

std::string Describe(QSerialPort::SerialPortError error, const QString& detail) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return "it is not there";
    case QSerialPort::PermissionError:
      return "it is in use or you may not use it";
    default:
      return internal::S(detail);
  }
}

}  // namespace

namespace internal {

void ApplyDeckLineSettings(QSerialPort& port) {
  port.setBaudRate(QSerialPort::Baud38400);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::OddParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
}

}  // namespace internal

SerialPortService* SetSerialPortService(SerialPortService* service) {
  return gService.Install(service);
}

std::vector<SerialPortInfo> SerialPorts() {
  return gService.Get().Ports();
}

struct SerialPort::Impl {
  QSerialPort port;
  std::string name;
};

SerialPort::SerialPort() : d_(std::make_unique<Impl>()) {}

SerialPort::~SerialPort() {
  Close();
}

bool SerialPort::Open(int index, std::string* error) {
  Close();
  const std::vector<SerialPortInfo> ports = SerialPorts();
  if (index < 0 || index >= static_cast<int>(ports.size())) {
    if (error) *error = "There is no serial port number " + std::to_string(index + 1) + ".";
    return false;
  }
  const SerialPortInfo& info = ports[index];
  d_->port.setPortName(internal::Q(info.location));
  internal::ApplyDeckLineSettings(d_->port);
  if (!d_->port.open(QIODevice::WriteOnly)) {
    if (error)
      *error = "The serial port \"" + info.name +
               "\" could not be opened: " + Describe(d_->port.error(), d_->port.errorString()) +
               ".";
    d_->port.clearError();
    return false;
  }
  // Line settings once more now that it is open (some drivers take them only then), DTR off.
  internal::ApplyDeckLineSettings(d_->port);
  d_->port.setDataTerminalReady(false);
  d_->name = info.name;
  return true;
}

void SerialPort::Close() {
  if (d_->port.isOpen()) d_->port.close();
  d_->name.clear();
}

bool SerialPort::IsOpen() const {
  return d_->port.isOpen();
}

std::string SerialPort::Name() const {
  return d_->name;
}

bool SerialPort::Write(const std::string& bytes) {
  if (!d_->port.isOpen()) return false;
  const qint64 written = d_->port.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // The event loop is not turned inside a handler: the bytes must leave now.
  d_->port.flush();
  while (d_->port.bytesToWrite() > 0 && d_->port.waitForBytesWritten(200)) {
  }
  const bool ok = written == static_cast<qint64>(bytes.size()) && d_->port.bytesToWrite() == 0;
  WriteObservers().Notify(d_->name, bytes);
  return ok;
}

int AddSerialWriteObserver(
    std::function<void(const std::string& port, const std::string& bytes)> observer) {
  return WriteObservers().Add(std::move(observer));
}

void RemoveSerialWriteObserver(int id) {
  WriteObservers().Remove(id);
}

}  // namespace platform
