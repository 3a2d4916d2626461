// Steps for the capture window and its deck: the video input and its settings dialog, the test
// pattern's clock, the serial ports (one of them a socat pair whose other end is read, as a
// deck would), the simulated FireWire bus, the window's timers, and the sliders. The bytes that
// reach the serial deck and the frames sent to the FireWire deck are logged as they come.
#include <QApplication>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

#include "capture/capture_window.h"
#include "harness/pty_pair.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/qt_access.h"
#include "platform/serial_port.h"
#include "platform/test_pattern.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "platform/window.h"

namespace harness {

namespace {

// What one run knows of the capture devices.
struct CaptureRig {
  explicit CaptureRig(Scenario& s) : scenario(s), rt(ProgramServices(s)) {
    rt.firewire.onFrame = [this](const std::vector<uint8_t>& frame) {
      scenario.Log("firewire: " + Hex(std::string(frame.begin(), frame.end())));
    };
    writes =
        platform::AddSerialWriteObserver([this](const std::string& port, const std::string& bytes) {
          if (pty && port == "deck") pending.push_back(bytes.size());
        });
    files = platform::AddFileWriteObserver([this](const std::string& path) {
      if (path != CaptureSettingsPath()) return;
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      scenario.Log("capture settings written: " + Hex(bytes.str()));
    });
    s.AfterEachStep([this] { ReadDeck(); });
  }
  ~CaptureRig() {
    rt.firewire.onFrame = nullptr;
    platform::RemoveSerialWriteObserver(writes);
    platform::RemoveFileWriteObserver(files);
  }

  // The blocks written to the deck's port, as its end of the pair received them.
  void ReadDeck() {
    size_t total = 0;
    for (size_t n : pending) total += n;
    if (!pty || total == 0) return;
    const std::string got = pty->Read(total, 2000);
    size_t at = 0;
    for (size_t n : pending) {
      if (at >= got.size()) break;
      scenario.Log("serial deck: " + Hex(got.substr(at, n)));
      at += n;
    }
    if (got.size() < total)
      scenario.Log("serial deck: " + std::to_string(total - got.size()) + " bytes did not arrive");
    pending.clear();
  }

  Scenario& scenario;
  platform::FakeRuntime& rt;
  std::unique_ptr<PtyPair> pty;
  std::deque<size_t> pending;
  int writes = 0;
  int files = 0;
};

CaptureRig& Rig(Scenario& s) {
  return s.State<CaptureRig>();
}

// The test pattern's standard with that frame size.
int StandardOf(const Token& w, const Token& h) {
  int width = 0, height = 0;
  if (!IsInteger(w, &width) || !IsInteger(h, &height)) throw StepError("a size is W H");
  const auto& all = platform::VideoStandards();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].width == width && all[i].height == height) return static_cast<int>(i);
  throw StepError("the test pattern has no frame of " + w.text + " x " + h.text);
}

// The choice that `W H` or `none` names.
platform::VideoInputChoice InputChoice(const std::vector<Token>& a, const char* usage) {
  if (a.size() == 1 && a[0].text == "none") return {"", platform::kDefaultVideoStandard, false};
  if (a.size() == 2) return {"", StandardOf(a[0], a[1]), true};
  throw StepError(std::string("usage: ") + usage);
}

platform::Window& NeedOpenWindow(const std::string& name) {
  for (platform::Window* w : platform::AllWindows())
    if (platform::StrEq(w->ClassName(), name)) return *w;
  throw StepError("no window " + name + " is open");
}

class CaptureWindow& NeedCaptureWindow() {
  class CaptureWindow* w = ExistingCaptureWindow();
  if (!w) throw StepError("the capture window is not open");
  return *w;
}

}  // namespace

void WatchCaptureDevices(Scenario& s) {
  Rig(s);
}

void RegisterCaptureSteps() {
  // video-input W H | none | signal: the test pattern sends frames of that size; its cable is
  // pulled out; its cable is back in
  Scenario::AddStep("video-input", [](Scenario& s, const std::vector<Token>& a) {
    Rig(s);
    if (a.size() == 1 && a[0].text == "signal") {
      platform::VideoInputChoice c = platform::CurrentVideoInput();
      c.signal = true;
      platform::SelectVideoInput(c);
      return;
    }
    if (a.size() == 1 && a[0].text == "none") {
      platform::VideoInputChoice c = platform::CurrentVideoInput();
      c.signal = false;
      platform::SelectVideoInput(c);
      return;
    }
    platform::SelectVideoInput(InputChoice(a, "video-input W H|none|signal"));
  });
  // video-answer W H | none | cancel: how the next video settings dialog is answered
  Scenario::AddStep("video-answer", [](Scenario& s, const std::vector<Token>& a) {
    CaptureRig& rig = Rig(s);
    if (a.size() == 1 && a[0].text == "cancel")
      rig.rt.videoSettings.answers.push_back(std::nullopt);
    else
      rig.rt.videoSettings.answers.push_back(InputChoice(a, "video-answer W H|none|cancel"));
  });
  // video-time SECONDS: the test pattern's clock moves on
  Scenario::AddStep("video-time", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: video-time SECONDS");
    char* end = nullptr;
    const double seconds = std::strtod(a[0].text.c_str(), &end);
    if (end == a[0].text.c_str() || *end) throw StepError("usage: video-time SECONDS");
    Rig(s).rt.videoClock.Advance(seconds);
  });
  // video-frame: logs the frame the capture window's preview shows now
  Scenario::AddStep("video-frame", [](Scenario& s, const std::vector<Token>&) {
    Rig(s);
    class CaptureWindow& w = NeedCaptureWindow();
    if (!w.qGrab || !w.qGrab->SourceVideoRect()) {
      s.Log("video: no signal");
      return;
    }
    w.qGrab->Poll();
    const platform::IntegerRect r = *w.qGrab->SourceVideoRect();
    s.Log("video: " + platform::FormatInt(r.Width) + " x " + platform::FormatInt(r.Height) +
          ", time code " + w.qGrab->TestPatternTimeCode());
  });
  // serial-ports NAME...: the system's serial ports in order; "deck" is a pseudo-terminal whose
  // other end the scenario reads, any other name a port that is not there; none: no port
  Scenario::AddStep("serial-ports", [](Scenario& s, const std::vector<Token>& a) {
    CaptureRig& rig = Rig(s);
    std::vector<platform::SerialPortInfo> ports;
    for (const Token& t : a) {
      if (t.text == "none") continue;
      if (t.text != "deck") {
        ports.push_back({t.text, s.TempDir() + "/no-port-" + t.text});
        continue;
      }
      if (!rig.pty) {
        rig.pty = std::make_unique<PtyPair>(s.TempDir());
        if (!rig.pty->Ready()) throw StepError("no serial pair: " + rig.pty->Error());
      }
      ports.push_back({"deck", rig.pty->DeckEnd()});
    }
    rig.rt.serialPorts.ports = ports;
  });
  // firewire deck|no-deck|silent: a deck on the bus, none, or a deck that answers no status
  Scenario::AddStep("firewire", [](Scenario& s, const std::vector<Token>& a) {
    CaptureRig& rig = Rig(s);
    if (a.size() != 1) throw StepError("usage: firewire deck|no-deck|silent");
    auto& bus = rig.rt.firewire;
    if (a[0].text == "deck")
      bus.deckPresent = bus.answersStatus = true;
    else if (a[0].text == "no-deck")
      bus.deckPresent = false;
    else if (a[0].text == "silent")
      bus.answersStatus = false;
    else
      throw StepError("usage: firewire deck|no-deck|silent");
  });
  // firewire-timecode HH:MM:SS:FF: the time code the deck answers (two digits each, as BCD)
  Scenario::AddStep("firewire-timecode", [](Scenario& s, const std::vector<Token>& a) {
    CaptureRig& rig = Rig(s);
    const std::string t = a.size() == 1 ? a[0].text : "";
    if (t.size() != 11) throw StepError("usage: firewire-timecode HH:MM:SS:FF");
    for (int i = 0; i < 4; ++i)
      rig.rt.firewire.timecode[i] =
          static_cast<uint8_t>(std::strtoul(t.substr(i * 3, 2).c_str(), nullptr, 16));
  });
  // firewire-message NAME: the bus raises that message ("ServiceIsResumed")
  Scenario::AddStep("firewire-message", [](Scenario& s, const std::vector<Token>& a) {
    CaptureRig& rig = Rig(s);
    platform::FireWireMessage m;
    if (a.size() != 1 || !platform::FindFireWireMessage(a[0].text, &m))
      throw StepError("usage: firewire-message NAME (ServiceIsResumed and the like)");
    rig.rt.firewire.Raise(m);
  });
  // capture-tick keys|timecode|poll [N]: N ticks of one of the capture window's timers
  Scenario::AddStep("capture-tick", [](Scenario& s, const std::vector<Token>& a) {
    Rig(s);
    int n = 1;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !IsInteger(a[1], &n)))
      throw StepError("usage: capture-tick keys|timecode|poll [N]");
    class CaptureWindow& w = NeedCaptureWindow();
    platform::Timer* timer = a[0].text == "keys"       ? &w.Timer1
                             : a[0].text == "timecode" ? &w.Timer2
                             : a[0].text == "poll"     ? &w.qGrabPollTimer
                                                       : nullptr;
    if (!timer) throw StepError("usage: capture-tick keys|timecode|poll [N]");
    for (int i = 0; i < n && !w.Closed(); ++i) timer->Fire();
  });
  // activate WINDOW: the window becomes the active one, as a click on it makes it
  Scenario::AddStep("activate", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: activate WINDOW");
    ProgramServices(s);
    QApplication::setActiveWindow(platform::qt::WidgetOf(NeedOpenWindow(a[0].text)));
  });
  // slide WINDOW CONTROL VALUE: the user drags a slider's knob to that value
  Scenario::AddStep("slide", [](Scenario& s, const std::vector<Token>& a) {
    int v = 0;
    if (a.size() != 3 || !IsInteger(a[2], &v)) throw StepError("usage: slide WINDOW CONTROL N");
    ProgramServices(s);
    auto* slider = NeedOpenWindow(a[0].text).Find<platform::Slider>(a[1].text);
    if (!slider) throw StepError(a[0].text + " has no slider " + a[1].text);
    if (slider->Enabled()) slider->SetValue(v);
  });
  // size WINDOW: logs the window's content size
  Scenario::AddStep("size", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: size WINDOW");
    ProgramServices(s);
    platform::Window& w = NeedOpenWindow(a[0].text);
    s.Log("size " + w.ClassName() + ": " + platform::FormatInt(w.Width()) + " x " +
          platform::FormatInt(w.Height()));
  });
}

}  // namespace harness
