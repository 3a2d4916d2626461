#include "platform/timer.h"

#include <QTimer>

#include "platform/runtime.h"

namespace platform {

Timer::Timer() : timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() = default;

void Timer::SetMode(int mode) {
  mode_ = mode;
  Apply();
}

void Timer::SetPeriod(int milliseconds) {
  period_ = milliseconds;
  Apply();
}

void Timer::Reset() {
  Apply();
}

void Timer::Apply() {
  timer_->stop();
  if (mode_ != 1 && mode_ != 2) return;
  timer_->setSingleShot(mode_ == 1);
  timer_->start(std::max(0, period_));
}

void Timer::Fire() {
  if (ModalDepth() > 0) {
    // A tick during a message box starts nothing; a single shot waits for its next chance.
    if (mode_ == 1) timer_->start(std::max(0, period_));
    return;
  }
  if (mode_ == 1) mode_ = 0;
  Event_Action();
}

void Timer::Event_Action() {
  if (Action) Action();
}

}  // namespace platform
