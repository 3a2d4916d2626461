#pragma once
#include <functional>
#include <memory>

class QTimer;

namespace platform {

// A timer of the runtime. Mode 0 is off, 1 fires once (then Mode is 0), 2 fires repeatedly
// every Period milliseconds. A tick that falls while a nested loop runs (a message box) starts
// nothing.
class Timer {
 public:
  Timer();
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Mode() const { return mode_; }
  void SetMode(int mode);
  int Period() const { return period_; }
  void SetPeriod(int milliseconds);
  // Starts the period over.
  void Reset();

  std::function<void()> Action;
  virtual void Event_Action();

 private:
  void Apply();
  void Fire();
  int mode_ = 0;
  int period_ = 1000;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace platform
