// The FireWire module: the system's bus through libraw1394 and libavc1394, the first AV/C unit
// with a tape subunit on any port, and bus resets as the deck's suspend and resume. Without a
// FireWire port the bus has no deck and raises no message.
#include <libavc1394/avc1394.h>
#include <libavc1394/rom1394.h>
#include <libraw1394/raw1394.h>

#include <QSocketNotifier>
#include <memory>

#include "platform/firewire.h"
#include "platform/module_entry.h"

namespace platform {

namespace {

// Lets a unique_ptr own the library's handle, so each early return and each skipped port releases
// it.
struct HandleDeleter {
  void operator()(raw1394handle_t h) const { raw1394_destroy_handle(h); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<raw1394handle_t>, HandleDeleter>;

// Uses a short-lived handle tied to no port. A negative result from the library becomes 0, so
// callers treat a failure as having no port.
int PortCount() {
  Handle probe(raw1394_new_handle());
  if (!probe) return 0;
  raw1394_portinfo ports[16];
  return std::max(0, raw1394_get_port_info(probe.get(), ports, 16));
}

class Avc1394Unit : public AvcUnit {
 public:
  Avc1394Unit(Handle handle, nodeid_t node) : handle_(std::move(handle)), node_(node) {}
  bool Open() override { return true; }
  void Close() override {}
  void Control(const std::vector<uint8_t>& frame) override {
    // The call sends a single quadlet, so a frame of any other length is dropped without a report.
    if (frame.size() == 4) avc1394_send_command(handle_.get(), node_, Quadlet(frame, 0));
  }
  std::vector<uint8_t> Status(const std::vector<uint8_t>& frame) override {
    std::vector<quadlet_t> request;
    // Packs four bytes to a quadlet, first byte highest; a remainder of fewer than four is left
    // out. The time-code request of eight bytes becomes 0x01205171 and 0xFFFFFFFF.
    for (size_t i = 0; i + 3 < frame.size(); i += 4) request.push_back(Quadlet(frame, i));
    quadlet_t* response = avc1394_transaction_block(handle_.get(), node_, request.data(),
                                                    static_cast<int>(request.size()), 2);
    std::vector<uint8_t> bytes;
    if (response) {
      // Unpacks as many quadlets as were sent, high byte first, so each reply byte has the same
      // index as its counterpart in the request. The response belongs to the library and is copied
      // before the transaction is closed.
      for (size_t q = 0; q < request.size(); ++q)
        for (int b = 3; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(response[q] >> (8 * b)));
    }
    avc1394_transaction_block_close(handle_.get());
    return bytes;
  }

 private:
  static quadlet_t Quadlet(const std::vector<uint8_t>& f, size_t i) {
    return quadlet_t{f[i]} << 24 | quadlet_t{f[i + 1]} << 16 | quadlet_t{f[i + 2]} << 8 | f[i + 3];
  }
  Handle handle_;
  nodeid_t node_;
};

std::unique_ptr<AvcUnit> FindUnit() {
  const int ports = PortCount();
  for (int port = 0; port < ports; ++port) {
    Handle handle(raw1394_new_handle_on_port(port));
    if (!handle) continue;
    const int nodes = raw1394_get_nodecount(handle.get());
    for (int n = 0; n < nodes; ++n) {
      // The upper ten bits, all ones, address the local bus and the lower six the node: node 2
      // becomes 0xFFC2.
      const nodeid_t node = static_cast<nodeid_t>(0xFFC0 | n);
      rom1394_directory dir{};
      if (rom1394_get_directory(handle.get(), node, &dir) < 0) continue;
      // The type is read before the directory's contents are freed on the next line.
      const bool avc = rom1394_get_node_type(&dir) == ROM1394_NODE_TYPE_AVC;
      rom1394_free_directory(&dir);
      // The unit takes over this port's handle, because the node number has meaning only on that
      // port.
      if (avc && avc1394_check_subunit_type(handle.get(), node, AVC1394_SUBUNIT_TYPE_VCR))
        return std::make_unique<Avc1394Unit>(std::move(handle), node);
    }
  }
  return nullptr;
}

// Watches port 0 for bus resets.
class ResetWatch : public FireWireBus::Watch {
 public:
  explicit ResetWatch(std::function<void(FireWireMessage)> fn) : fn_(std::move(fn)) {
    if (PortCount() == 0) return;
    handle_.reset(raw1394_new_handle_on_port(0));
    if (!handle_) return;
    // The reset handler is a plain function without captures, so it finds this object through the
    // handle's user data.
    raw1394_set_userdata(handle_.get(), this);
    raw1394_busreset_notify(handle_.get(), RAW1394_NOTIFY_ON);
    raw1394_set_bus_reset_handler(handle_.get(), [](raw1394handle_t h, unsigned generation) {
      // Accepts the new bus generation; requests made with the old one would fail after a reset.
      raw1394_update_generation(h, generation);
      static_cast<ResetWatch*>(raw1394_get_userdata(h))->resetSeen_ = true;
      return 0;
    });
    notifier_ =
        std::make_unique<QSocketNotifier>(raw1394_get_fd(handle_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
  }

 private:
  void Read() {
    // Cleared first, so that only a reset handled in this pass counts; other bus events also wake
    // the notifier.
    resetSeen_ = false;
    raw1394_loop_iterate(handle_.get());
    if (!resetSeen_) return;
    fn_(FireWireMessage::ServiceIsSuspended);
    // Searches every port again with fresh handles and drops the unit found. Any tape deck on the
    // bus counts as the resumed one.
    fn_(FindUnit() ? FireWireMessage::ServiceIsResumed : FireWireMessage::ServiceIsTerminated);
  }

  std::function<void(FireWireMessage)> fn_;
  Handle handle_;
  // Declared after the handle and so destroyed before it: the notifier stops while its descriptor
  // is still open.
  std::unique_ptr<QSocketNotifier> notifier_;
  bool resetSeen_ = false;
};

class SystemBus : public FireWireBus {
 public:
  std::unique_ptr<AvcUnit> FindTapeUnit() override { return FindUnit(); }
  std::unique_ptr<Watch> WatchMessages(std::function<void(FireWireMessage)> fn) override {
    return std::make_unique<ResetWatch>(std::move(fn));
  }
};

}  // namespace

}  // namespace platform

VXM_MODULE_ENTRY(platform::ModuleCall* call) {
  if (!platform::OfThisBuild(call)) return nullptr;
  // Made at the first accepted call and shared by later ones; the caller gets a pointer it does
  // not own.
  static platform::SystemBus bus;
  return static_cast<platform::FireWireBus*>(&bus);
}
