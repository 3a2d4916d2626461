/*
 * Keeps the application's state in file-wide variables without a lock, so callers must stay on one
 * thread. Events go out through NotifyRuntime, while the delegate's Open and Close are called
 * through Dispatch. ModalScope counts nested loops; while the count is above zero RunWhenIdle
 * queues its work, and the end of the last scope schedules RunWaiting to deliver it.
 */
#include "platform/runtime.h"

#include "platform/observers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <vector>

#include "platform/dispatch.h"
#include "platform/qt_internal.h"
#include "platform/service_slot.h"
#include "platform/window.h"

namespace platform {

namespace {

ObserverList<const RuntimeEvent&> gObservers;
ApplicationDelegate* gDelegate = nullptr;
bool gQuitting = false;
bool gConfirmingQuit = false;
std::function<bool()> gConfirmQuit;
int gModalDepth = 0;
std::deque<std::function<void()>> gWaiting;

class DesktopSystem : public SystemService {
 public:
  void Beep() override { QApplication::beep(); }
  void ShowURL(const std::string& url) override {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  }
};

ServiceSlot<SystemService> gSystem{[]() -> SystemService* { return new DesktopSystem; }};

void RunWaiting() {
  // The depth is tested on each turn because a delivered function may open a nested loop; the rest
  // then waits for that loop's end.
  while (gModalDepth == 0 && !gWaiting.empty()) {
    auto fn = std::move(gWaiting.front());
    // Taken off the queue before it runs, so a nested RunWaiting cannot run it twice.
    gWaiting.pop_front();
    fn();  // a report's own guard shows its errors
  }
}

}  // namespace

int AddRuntimeObserver(RuntimeObserver observer) {
  return gObservers.Add(std::move(observer));
}

void RemoveRuntimeObserver(int id) {
  gObservers.Remove(id);
}

void NotifyRuntime(RuntimeEvent::Kind kind, const std::string& text, const std::string& detail) {
  gObservers.Notify(RuntimeEvent{kind, text, detail});
}

ApplicationDelegate* SetApplicationDelegate(ApplicationDelegate* delegate) {
  ApplicationDelegate* old = gDelegate;
  gDelegate = delegate;
  return old;
}

ApplicationDelegate* CurrentApplicationDelegate() {
  return gDelegate;
}

int RunEventLoop() {
  QApplication::setQuitOnLastWindowClosed(false);
  internal::InstallEventFilter();
  internal::StartKeyboard();
  // The zero timer fires only once exec is running, so a Quit from within Open has a loop to end.
  QTimer::singleShot(0, [] {
    if (gDelegate) Dispatch(nullptr, [] { gDelegate->Open(); });
  });
  return QApplication::exec();
}

void Quit() {
  // The confirmation may run a nested loop in which Quit is called again; gConfirmingQuit keeps it
  // from asking twice.
  if (gQuitting || gConfirmingQuit) return;
  if (gConfirmQuit) {
    // The destructor clears the flag on a refusal and on an exception alike, so a later Quit can
    // ask again.
    struct Asking {
      Asking() { gConfirmingQuit = true; }
      ~Asking() { gConfirmingQuit = false; }
    } asking;
    if (!gConfirmQuit()) return;
  }
  // Set before the windows close, so their Close events see Quitting() true and a Quit from one
  // returns at once.
  gQuitting = true;
  CloseAllWindows();
  // Quitting goes on whatever the Close event meets.
  if (gDelegate) Dispatch(nullptr, [] { gDelegate->Close(); });
  QCoreApplication::exit(0);
}

bool Quitting() {
  return gQuitting;
}

void SetQuitConfirmation(std::function<bool()> confirm) {
  gConfirmQuit = std::move(confirm);
}

int ModalDepth() {
  return gModalDepth;
}

ModalScope::ModalScope() {
  ++gModalDepth;
}

ModalScope::~ModalScope() {
  // With two scopes open the depth goes 2, 1, 0, and only the step to 0 schedules a delivery.
  if (--gModalDepth == 0 && !gWaiting.empty()) {
    // Deliver once the nested loop has really returned to the caller's event.
    QTimer::singleShot(0, [] { RunWaiting(); });
  }
}

void RunWhenIdle(std::function<void()> fn) {
  if (gModalDepth == 0) {
    fn();
    return;
  }
  gWaiting.push_back(std::move(fn));
}

SystemService* SetSystemService(SystemService* service) {
  return gSystem.Install(service);
}

void Beep() {
  NotifyRuntime(RuntimeEvent::Beep, {});
  gSystem.Get().Beep();
}

void ShowURL(const std::string& url) {
  NotifyRuntime(RuntimeEvent::AddressOpened, url);
  gSystem.Get().ShowURL(url);
}

void ResetRuntimeState() {
  gQuitting = false;
  gConfirmingQuit = false;
  gModalDepth = 0;
  // Waiting functions are dropped without being run. Observers, the delegate and the quit
  // confirmation stay installed.
  gWaiting.clear();
}

}  // namespace platform
