#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

class DesktopScreens : public ScreenService {
 public:
  std::vector<ScreenInfo> Screens() override {
    std::vector<ScreenInfo> out;
    QList<QScreen*> screens = QGuiApplication::screens();
    // The main screen comes first.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.removeAll(primary), screens.prepend(primary);
    for (QScreen* s : screens) {
      const QRect g = s->geometry();
      out.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    return out;
  }
};

ScreenService* gService = nullptr;

ScreenService& Service() {
  static DesktopScreens desktop;
  return gService ? *gService : desktop;
}

}  // namespace

ScreenService* SetScreenService(ScreenService* service) {
  ScreenService* old = gService;
  gService = service;
  return old;
}

int ScreenCount() {
  return static_cast<int>(Service().Screens().size());
}

ScreenInfo Screen(int i) {
  const auto screens = Service().Screens();
  if (i < 0 || i >= static_cast<int>(screens.size())) return {};
  return screens[i];
}

}  // namespace platform
