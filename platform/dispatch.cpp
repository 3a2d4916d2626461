#include "platform/dispatch.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/dialogs.h"
#include "platform/qt_internal.h"
#include "platform/window.h"

namespace platform {

namespace {

std::string Describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();  // a RuntimeError's words are meant for the user as they stand
  } catch (...) {
    return "An unexpected error occurred.";
  }
}

}  // namespace

void ReportHandlerError(Window* window, std::exception_ptr error) noexcept {
  const std::string message = Describe(error);
  try {
    // A handler may have closed its own window; a closed one still shows its error its way.
    if (window && internal::WindowExists(window))
      window->ShowError(message);
    else
      MsgBox(message);
  } catch (...) {
    // Showing the message failed too: the program still goes on.
    std::fprintf(stderr, "Vexmoor PRO: %s\n", message.c_str());
  }
}

}  // namespace platform
