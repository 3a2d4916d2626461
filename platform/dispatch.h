#pragma once
#include <exception>
#include <utility>

// The one guard of the runtime's dispatch. Every handler that the runtime calls runs inside it:
// control events (by the user or by code), menu handlers, timer ticks, window events, the
// application's events, HTTP reports, and the reports of sockets and transfers to come. An
// error that a handler raises never ends the program: its message is shown in a message box
// and the program goes on. A platform::RuntimeError shows its own words (the image host's
// "The disk is full."); any other exception is shown the same way with what it says. No window
// repeats this guard; a window only decides how its errors are shown (Window::ShowError).

namespace platform {

class Window;

// Shows the error that a handler of `window` (nullptr: the application's) raised. Never throws.
void ReportHandlerError(Window* window, std::exception_ptr error) noexcept;

// Runs one handler inside the guard.
template <class Handler>
void Dispatch(Window* window, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportHandlerError(window, std::current_exception());
  }
}

}  // namespace platform
