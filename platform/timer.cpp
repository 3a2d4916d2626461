/*
 * Runs Action from a QTimer. Each setter and Reset goes through Apply, which stops the timer and
 * starts a full period if the mode is on.
 */
#include "platform/timer.h"

#include <QTimer>

#include "platform/dispatch.h"
#include "platform/runtime.h"

namespace platform {

struct Timer::Impl {
  QTimer timer;
};

Timer::Timer(Window* owner) : owner_(owner), d_(std::make_unique<Impl>()) {
  QObject::connect(&d_->timer, &QTimer::timeout, [this] { Fire(); });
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

// A mode other than single or multiple leaves the timer stopped; a negative period counts as 0.
void Timer::Apply() {
  d_->timer.stop();
  if (mode_ != kModeSingle && mode_ != kModeMultiple) return;
  d_->timer.setSingleShot(mode_ == kModeSingle);
  d_->timer.start(std::max(0, period_));
}

void Timer::Fire() {
  if (ModalDepth() > 0) {
    // A tick during a message box starts nothing; a single shot waits for its next chance.
    if (mode_ == kModeSingle) d_->timer.start(std::max(0, period_));
    return;
  }
  // Turned off before the dispatch, so that an Action calling SetMode can start the timer again.
  if (mode_ == kModeSingle) mode_ = kModeOff;
  Dispatch(owner_, [this] { Event_Action(); });
}

void Timer::Event_Action() {
  if (Action) Action();
}

}  // namespace platform
