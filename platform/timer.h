#pragma once
#include <functional>
#include <memory>

namespace platform {

class Window;

// A timer of the runtime. Mode 0 is off, 1 fires once (then Mode is 0), 2 fires repeatedly
// every Period milliseconds. A tick that falls while a nested loop runs (a message box) starts
// nothing. A timer placed on a window names it as its owner: an error its Action raises is shown
// as that window shows its errors.
class Timer {
 public:
  enum Modes { kModeOff = 0, kModeSingle = 1, kModeMultiple = 2 };

  explicit Timer(Window* owner = nullptr);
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

  // One tick as the event loop delivers it (tests and the harness tick by hand): nothing while
  // a nested loop runs, else the Action inside the runtime's guard.
  void Fire();

 private:
  struct Impl;
  void Apply();
  Window* owner_;
  int mode_ = kModeOff;
  int period_ = 1000;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
