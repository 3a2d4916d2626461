#pragma once
#include <vector>

// The screens attached, screen 0 being the main one.

namespace platform {

struct ScreenInfo {
  int left = 0, top = 0, width = 0, height = 0;
  // The part of the screen that windows may take, without the desktop's panels and docks; an
  // empty one is the whole screen.
  int availLeft = 0, availTop = 0, availWidth = 0, availHeight = 0;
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
// Every screen, the main one first.
std::vector<ScreenInfo> Screens();

}  // namespace platform
