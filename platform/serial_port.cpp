#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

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
  // Writes must never wait on the port itself: Write bounds the wait on its own.
  const int fd = d_->port.handle();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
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

namespace {

// Why a write could not be done, in plain words.
std::string WriteFailure(int error) {
  switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
      return "it is not there any more";
    default:
      return std::strerror(error);
  }
}

}  // namespace

namespace internal {

// Hands the bytes to the system and waits until they have left the port, or until `deadline`.
// Empty when they have, else why not. QSerialPort's own buffer is not used: bytes it cannot
// hand on stay in it and go out with the next write.
std::string SendWithin(int fd, const std::string& bytes, SerialClock::time_point deadline,
                       const std::function<SerialClock::time_point()>& now) {
  // Read once for each wait: a second reading could have passed the deadline, and poll waits
  // for ever when given less than nothing.
  const auto msLeft = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, SerialPort::kWriteLimitMs));
  };
  const std::string timedOut = "the bytes did not leave it within " +
                               std::to_string(SerialPort::kWriteLimitMs) + " milliseconds";
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return WriteFailure(errno);
    const int left = msLeft();
    if (left == 0) return timedOut;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, left) < 0 && errno != EINTR) return WriteFailure(errno);
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return WriteFailure(EIO);
  }
  // At the deck's speed a block leaves within a millisecond or two. A port that cannot say
  // what it still holds has gone.
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return WriteFailure(errno);
    if (queued <= 0) return {};
    if (msLeft() == 0) return timedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace internal

bool SerialPort::Write(const std::string& bytes, std::string* error) {
  if (!d_->port.isOpen()) return false;
  const auto deadline = internal::SerialClock::now() + std::chrono::milliseconds(kWriteLimitMs);
  const std::string failure = internal::SendWithin(d_->port.handle(), bytes, deadline);
  if (failure.empty()) {
    WriteObservers().Notify(d_->name, bytes);
    return true;
  }
  if (error) *error = "The serial port \"" + d_->name + "\" stopped working: " + failure + ".";
  // What did not leave is dropped, so that neither the next port opened on this device nor
  // the closing waits for it or sends it later.
  ::tcflush(d_->port.handle(), TCOFLUSH);
  Close();
  return false;
}

int AddSerialWriteObserver(
    std::function<void(const std::string& port, const std::string& bytes)> observer) {
  return WriteObservers().Add(std::move(observer));
}

void RemoveSerialWriteObserver(int id) {
  WriteObservers().Remove(id);
}

}  // namespace platform
