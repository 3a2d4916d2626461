/*
 * Tracks which process is in front and lets a cursor walk the list of them. On the desktop, window
 * events seen by the filter and calls to BringToFront both end in SetFront, which stores the new
 * creator and hands the change to FrontChanged for the observers and the delegate. ProcessMBS
 * reads through Processes(), the service currently installed, whereas RegisterProcess and
 * UnregisterProcess change the desktop's list whichever service that is.
 */
#include "platform/process.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/dispatch.h"
#include "platform/qt_internal.h"
#include "platform/runtime.h"
#include "platform/service_slot.h"
#include "platform/text.h"

namespace platform {

namespace {

// The desktop: this program and the registered processes (the image host) share one Qt
// process, so the front process is kept here. It follows the program's own switching and the
// user: activating or clicking a window makes its process the front one, and leaving the whole
// application for another program leaves none of ours in front.
class DesktopProcesses : public ProcessService, public QObject {
 public:
  DesktopProcesses() {
    if (qApp) qApp->installEventFilter(this);
  }

  std::vector<std::string> Creators() override {
    std::vector<std::string> out{kThisCreator};
    // This program holds position 0, so registered[0] stands at position 1; BringToFront subtracts
    // that one again.
    for (const auto& [creator, fn] : registered) out.push_back(creator);
    return out;
  }

  int FrontIndex() override {
    if (front_.empty()) return -1;
    const auto list = Creators();
    for (size_t i = 0; i < list.size(); ++i)
      if (StrEq(list[i], front_)) return static_cast<int>(i);
    // A front process that has since been unregistered is not in the list and gives -1 as well.
    return -1;
  }

  void BringToFront(int index) override {
    const auto list = Creators();
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    if (index == 0) {
      if (lastOwn_ && lastOwn_->isVisible()) {
        lastOwn_->raise();
        lastOwn_->activateWindow();
      }
    } else if (registered[index - 1].second) {
      registered[index - 1].second();
    }
    // Done even when no window could be raised. A WindowActivate for the same process finds front_
    // already equal, so the change is reported once.
    SetFront(list[index]);
  }

  std::string FrontCreator() override { return front_; }

  std::vector<std::pair<std::string, std::function<void()>>> registered;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::WindowActivate:
      case QEvent::MouseButtonPress: {
        auto* w = qobject_cast<QWidget*>(obj);
        // The filter sits on the application and sees events of objects that are not widgets too.
        if (!w) break;
        QWidget* top = w->window();
        const QVariant owner = top->property(internal::kProcessProperty);
        if (!owner.isValid() || owner.toString().isEmpty()) break;  // a palette, a popup
        const std::string creator = owner.toString().toStdString();
        if (StrEq(creator, kThisCreator)) lastOwn_ = top;
        SetFront(creator);
        break;
      }
      case QEvent::ApplicationStateChange:
        // Only leaving is handled here; on return, the window that is activated names its process.
        if (obj == qApp && QGuiApplication::applicationState() == Qt::ApplicationInactive)
          SetFront("");
        break;
      default:
        break;
    }
    // The filter only watches: returning false lets each event go on to its receiver.
    return false;
  }

 private:
  void SetFront(const std::string& creator) {
    if (creator == front_) return;
    const std::string old = front_;
    // Stored before FrontChanged, so an observer that asks for the front process gets the new one.
    front_ = creator;
    FrontChanged(old, creator);
  }

  std::string front_ = kThisCreator;  // a program that has just started is in front
  // This program's window last activated or clicked. QPointer turns null when the window is
  // destroyed, so BringToFront cannot raise a dead one.
  QPointer<QWidget> lastOwn_;
};

DesktopProcesses& Desktop() {
  static DesktopProcesses* desktop = new DesktopProcesses;  // lives as long as the program
  return *desktop;
}

ServiceSlot<ProcessService> gService{[]() -> ProcessService* { return &Desktop(); }};

}  // namespace

std::string ProcessService::FrontCreator() {
  const int index = FrontIndex();
  const auto list = Creators();
  // Index and list come from two separate calls, so the index is checked against the list before
  // use.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
}

void ProcessService::FrontChanged(const std::string& from, const std::string& to) {
  NotifyRuntime(RuntimeEvent::FrontProcessChanged, to);
  // Going from "vxmp" to "8BIM" or to "" raises Deactivate; going from "8BIM" to "" only tells the
  // observers.
  if (StrEq(from, kThisCreator) && !StrEq(to, kThisCreator)) {
    if (ApplicationDelegate* app = CurrentApplicationDelegate())
      Dispatch(nullptr, [app] { app->Deactivate(); });
  }
}

ProcessService* SetProcessService(ProcessService* service) {
  return gService.Install(service);
}

ProcessService& Processes() {
  return gService.Get();
}

void RegisterProcess(const std::string& creator, std::function<void()> bringForward) {
  // Registering a creator again replaces its function and moves it to the end of the list.
  UnregisterProcess(creator);
  Desktop().registered.emplace_back(creator, std::move(bringForward));
}

void UnregisterProcess(const std::string& creator) {
  std::erase_if(Desktop().registered, [&](const auto& p) { return p.first == creator; });
}

std::string FrontProcessCreator() {
  ProcessMBS p;
  p.GetFrontProcess();
  return p.MacCreator();
}

bool ProcessMBS::GetFirstProcess() {
  onFront_ = false;
  list_ = Processes().Creators();
  index_ = list_.empty() ? -1 : 0;
  return index_ >= 0;
}

bool ProcessMBS::GetNextProcess() {
  LeaveFront();
  // At the end the cursor stays put: with two processes and index_ 1, 1 + 1 >= 2 gives false and
  // MacCreator still names the second.
  if (index_ < 0 || index_ + 1 >= static_cast<int>(list_.size())) return false;
  ++index_;
  return true;
}

void ProcessMBS::GetFrontProcess() {
  front_ = Processes().FrontCreator();
  onFront_ = true;
}

const std::string& ProcessMBS::MacCreator() const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string none;
  if (onFront_) return front_;
  if (index_ < 0 || index_ >= static_cast<int>(list_.size())) return none;
  return list_[index_];
}

void ProcessMBS::SetFrontProcessWithOptions(int) {
  LeaveFront();
  if (index_ >= 0) Processes().BringToFront(index_);
}

// Turns "on the front process" into a position in a fresh list. The front is asked for again here,
// so it can differ from the front_ read earlier; when it is -1, GetNextProcess returns false and
// SetFrontProcessWithOptions does nothing.
void ProcessMBS::LeaveFront() {
  if (!onFront_) return;
  onFront_ = false;
  list_ = Processes().Creators();
  index_ = Processes().FrontIndex();
}

}  // namespace platform
