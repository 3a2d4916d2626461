#pragma once
#include <utility>

namespace platform {

// Where the runtime keeps one of its desktop services (message boxes, file dialogs, processes,
// the keyboard, screens, the beep and the browser): the realisation installed by a test or the
// harness when there is one, else the desktop's, made on first use and kept for the whole run.
template <class Service>
class ServiceSlot {
 public:
  using Factory = Service* (*)();
  constexpr explicit ServiceSlot(Factory desktop) : desktop_(desktop) {}

  // Installs a realisation (nullptr restores the desktop's); returns the previous one.
  Service* Install(Service* service) { return std::exchange(installed_, service); }
  Service& Get() { return installed_ ? *installed_ : Desktop(); }
  // The desktop's realisation, whatever is installed.
  Service& Desktop() {
    if (!made_) made_ = desktop_();  // never destroyed: it may be asked for until the end
    return *made_;
  }

 private:
  Factory desktop_;
  Service* installed_ = nullptr;
  Service* made_ = nullptr;
};

}  // namespace platform
