#pragma once
#include <vector>

// The screens attached, screen 0 being the main one.

namespace platform {

struct ScreenInfo {
  int left = 0, top = 0, width = 0, height = 0;
};

class ScreenService {
 public:
  virtual ~ScreenService() = default;
  virtual std::vector<ScreenInfo> Screens() = 0;
};
// Installs a realisation (nullptr restores the desktop's); returns the previous one.
ScreenService* SetScreenService(ScreenService* service);

int ScreenCount();
// Screen i; an empty rectangle when there is no such screen.
ScreenInfo Screen(int i);

}  // namespace platform
