/*
 * Lists the attached screens through a replaceable service, with Qt's own list as the default.
 * Every query asks the service afresh, so a count may be out of date by the time a screen is read.
 */
#include "platform/screens.h"

#include "platform/service_slot.h"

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
    // Moves the main screen to the front of this copy of the list. With no primary screen the step
    // is skipped, or a null pointer would be read below.
    if (primary) screens.removeAll(primary), screens.prepend(primary);
    for (QScreen* s : screens) {
      const QRect g = s->geometry(), a = s->availableGeometry();
      out.push_back({g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height()});
    }
    return out;
  }
};

ServiceSlot<ScreenService> gService{[]() -> ScreenService* { return new DesktopScreens; }};

ScreenService& Service() {
  return gService.Get();
}

}  // namespace

ScreenService* SetScreenService(ScreenService* service) {
  return gService.Install(service);
}

int ScreenCount() {
  return static_cast<int>(Service().Screens().size());
}

std::vector<ScreenInfo> Screens() {
  return Service().Screens();
}

ScreenInfo Screen(int i) {
  const auto screens = Service().Screens();
  // The check and the read use one snapshot, so a screen unplugged meanwhile cannot upset the
  // index.
  if (i < 0 || i >= static_cast<int>(screens.size())) return {};
  return screens[i];
}

}  // namespace platform
