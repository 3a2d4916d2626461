#include "capture/capture_refresh.h"

#include <memory>
#include <vector>

#include "capture/capture_window.h"

namespace {

// The timers started and not yet dropped. One that has acted is dropped at the next start: it
// cannot go while its own action runs.
std::vector<std::unique_ptr<CaptureRefreshTimer>>& Timers() {
  static std::vector<std::unique_ptr<CaptureRefreshTimer>> timers;
  return timers;
}

}  // namespace

void CaptureRefreshTimer::Event_Action() {
  // A capture window closed in the meantime is not made again just to be narrowed.
  if (class CaptureWindow* w = ExistingCaptureWindow()) {
    w->SetWidth(w->Width() - 1);
    w->Refresh(true);
  }
  SetMode(kModeOff);
}

namespace VXMModule {

void ResetCapture() {
  class CaptureWindow& w = CaptureWindow();
  w.SetWidth(w.Width() + 1);
  w.Refresh(true);
  auto& timers = Timers();
  std::erase_if(timers, [](const auto& t) { return t->Mode() == platform::Timer::kModeOff; });
  auto timer = std::make_unique<CaptureRefreshTimer>();
  timer->SetPeriod(500);
  timer->SetMode(platform::Timer::kModeMultiple);
  timers.push_back(std::move(timer));
}

}  // namespace VXMModule
