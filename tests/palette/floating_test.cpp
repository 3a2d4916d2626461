#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "platform/process.h"
#include "platform/qt_access.h"
#include "platform/window.h"

namespace {

class OwnWindow : public platform::Window {
 public:
  OwnWindow() : Window("ownwindow") {}
};

class HostWindow : public platform::Window {
 public:
  HostWindow() : Window("hostwindow") {}

 protected:
  void Layout() override { SetProcess(platform::kHostCreator); }
};

// The desktop's own front-process tracking, not the test services: the palettes belong to
// neither process, so showing or clicking them leaves the image host in front, where a click
// on one of this program's windows brings this program forward. They are tool windows of the
// host's window, which a window manager keeps above it.
TEST(FloatingPaletteTest, ShowingOrClickingThePalettesLeavesTheHostInFront) {
  ResetApp();
  platform::RegisterProcess(platform::kHostCreator, [] {});
  VXMModule::SetPSFront();
  ASSERT_EQ(platform::FrontProcessCreator(), "8BIM");
  auto& host = platform::MakeWindow<HostWindow>();
  host.Show();

  for (platform::Window* w : {static_cast<platform::Window*>(&mainwindow()),
                              static_cast<platform::Window*>(&miniwindow())}) {
    const QWidget* widget = platform::qt::WidgetOf(*w);
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowDoesNotAcceptFocus) << w->ClassName();
    EXPECT_TRUE(widget->testAttribute(Qt::WA_ShowWithoutActivating)) << w->ClassName();
    w->Show();
    EXPECT_EQ(widget->windowHandle()->transientParent(),
              platform::qt::WidgetOf(host)->windowHandle())
        << w->ClassName();
    QTest::mouseClick(platform::qt::ContentOf(*w), Qt::LeftButton, {}, QPoint(1, w->Height() - 2));
    EXPECT_EQ(platform::FrontProcessCreator(), "8BIM") << w->ClassName();
  }

  auto* own = &platform::MakeWindow<OwnWindow>();
  own->Show();
  QTest::mouseClick(platform::qt::ContentOf(*own), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(platform::FrontProcessCreator(), "vxmp");

  platform::CloseAllWindows();
  platform::DestroyClosedWindows();
  platform::UnregisterProcess(platform::kHostCreator);
  ReleaseMenu();
  ResetApp();
}

}  // namespace
