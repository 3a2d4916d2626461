#pragma once
#include "platform/timer.h"

// After new video settings the capture window is widened by one pixel and narrowed back half a
// second later, so that the grabber sets up its preview anew twice.

// The timer that narrows the capture window again: it acts once, then switches itself off.
class CaptureRefreshTimer : public platform::Timer {
 public:
  void Event_Action() override;
};

namespace VXMModule {

// Widens the capture window by one pixel, redraws it and starts a CaptureRefreshTimer of
// 500 ms that nobody holds: it is dropped once it has acted.
void ResetCapture();

}  // namespace VXMModule
