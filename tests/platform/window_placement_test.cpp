// Where windows open: wholly on the screen that holds them, and, where the program gives no
// place, clear of the menu bars of the windows already there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "platform/menus.h"
#include "platform/qt_access.h"
#include "platform/test_services.h"
#include "platform/window.h"

namespace {

using platform::ScreenInfo;
using Screens = std::vector<ScreenInfo>;

struct Shape {
  int width = 400, height = 300;
  bool resizable = false;
  platform::Window::Frame frame = platform::Window::Frame::Document;
  std::string process = "vxmp";
  bool menuBar = false;
  bool centred = false;
};

platform::MenuBar& TestMenuBar() {
  static platform::MenuBar* bar = [] {
    auto* b = new platform::MenuBar;
    auto file = std::make_unique<platform::MenuItem>();
    file->SetName("file");
    file->SetText("File");
    auto close = std::make_unique<platform::MenuItem>();
    close->SetName("close");
    close->SetText("Close");
    file->Append(std::move(close));
    b->Append(std::move(file));
    return b;
  }();
  return *bar;
}

class Plain : public platform::Window {
 public:
  explicit Plain(Shape s) : Window("plain"), s_(std::move(s)) {}

 protected:
  void Layout() override {
    SetFrame(s_.frame);
    SetProcess(s_.process);
    SetResizable(s_.resizable);
    if (s_.menuBar) SetMenuBar(&TestMenuBar(), true);
    if (s_.centred) SetPlacement(Placement::MainScreenCentre);
    SetWidth(s_.width);
    SetHeight(s_.height);
  }

 private:
  Shape s_;
};

// The whole window on the screen: content, menu bar and frame.
QRect Outline(platform::Window& w) {
  return platform::qt::WidgetOf(w)->frameGeometry();
}

// The strip that a window's menu bar takes on the screen.
QRect MenuStrip(platform::Window& w) {
  const QRect g = platform::qt::WidgetOf(w)->geometry();
  return QRect(g.left(), g.top(), g.width(), g.height() - w.Height());
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  // Shown and framed (the offscreen platform draws a frame of its own): its first paint, then
  // its settling on the screen once the frame is known.
  static void ShowSettled(platform::Window& w) {
    w.Show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
  }
  platform::FakeRuntime rt_;
};

TEST_F(WindowPlacementTest, AShownWindowIsMovedTheLeastThatPutsItWhollyOnItsScreen) {
  const Screens one{{0, 0, 1024, 768}};
  const Screens two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
  // A panel along the top: windows keep below it.
  const Screens panel{{0, 0, 1920, 1080, 0, 32, 1920, 1048}};
  struct Case {
    const char* what;
    Screens screens;
    Shape shape;
    int left, top;  // where the program put its content
    // Where its outline (frame included) then lies, given the outline's size.
    std::function<QPoint(QSize)> at;
    QSize size;  // of its content
  };
  const std::vector<Case> cases = {
      {"on the screen already", one, {}, 100, 50, [](QSize) { return QPoint(98, 48); }, {400, 300}},
      {"past the bottom right",
       one,
       {},
       900,
       600,
       [](QSize o) { return QPoint(1024 - o.width(), 768 - o.height()); },
       {400, 300}},
      {"past the top left", one, {}, -50, -20, [](QSize) { return QPoint(0, 0); }, {400, 300}},
      {"under the panel", panel, {}, 100, 10, [](QSize) { return QPoint(98, 32); }, {400, 300}},
      {"mostly on the second screen",
       two,
       {},
       900,
       900,
       [](QSize o) { return QPoint(1024, 1024 - o.height()); },
       {400, 300}},
      {"mostly on the first screen",
       two,
       {},
       700,
       500,
       [](QSize o) { return QPoint(1024 - o.width(), 768 - o.height()); },
       {400, 300}},
      {"on no screen: the main one",
       two,
       {},
       5000,
       100,
       [](QSize o) { return QPoint(1024 - o.width(), 98); },
       {400, 300}},
      // Larger than the screen: its top left (title bar, menus) stays on it.
      {"too large, fixed size",
       one,
       {1200, 900},
       50,
       50,
       [](QSize) { return QPoint(0, 0); },
       {1200, 900}},
  };
  for (const Case& c : cases) {
    rt_.screens.screens = c.screens;
    Plain& w = platform::MakeWindow<Plain>(c.shape);
    w.SetLeft(c.left);
    w.SetTop(c.top);
    ShowSettled(w);
    const QRect outline = Outline(w);
    EXPECT_EQ(outline.topLeft(), c.at(outline.size())) << c.what;
    EXPECT_EQ(QSize(w.Width(), w.Height()), c.size) << c.what;
    w.Close();
  }

  // One that may be resized is made to fit.
  rt_.screens.screens = one;
  Plain& w = platform::MakeWindow<Plain>(Shape{1200, 900, true});
  w.SetLeft(50);
  ShowSettled(w);
  EXPECT_EQ(Outline(w), QRect(0, 0, 1024, 768));
}

TEST_F(WindowPlacementTest, AWindowThatGrowsWhereItShowsStaysOnItsScreen) {
  rt_.screens.screens = {{0, 0, 1920, 1080}};
  Plain& w = platform::MakeWindow<Plain>(Shape{500, 460, false, {}, "vxmp", true});
  w.SetLeft(1400);
  w.SetTop(600);
  ShowSettled(w);
  w.SetWidth(720);
  w.SetHeight(581);
  // Moved up and left just enough: its menu bar over the content, its bottom on the screen's.
  const QRect shown = Outline(w);
  EXPECT_EQ(shown.right(), 1919);
  EXPECT_EQ(shown.bottom(), 1079);
  EXPECT_EQ(w.Width(), 720);
}

TEST_F(WindowPlacementTest, AWindowWithoutAPlaceOpensCentredClearOfOtherMenuBars) {
  rt_.screens.screens = {{0, 0, 1920, 1080}};
  Plain& alone = platform::MakeWindow<Plain>(Shape{400, 300});
  alone.Show();
  EXPECT_EQ(QRect(alone.Left(), alone.Top(), 400, 300), QRect(760, 390, 400, 300));
  alone.Close();

  // A window with a menu bar where the middle of the screen begins.
  Plain& host = platform::MakeWindow<Plain>(Shape{1000, 500, false, {}, "8BIM", true, false});
  host.SetLeft(460);
  host.SetTop(260);
  host.Show();
  Plain& tall = platform::MakeWindow<Plain>(Shape{600, 600});
  tall.Show();
  const QRect shown = Outline(tall);
  EXPECT_FALSE(shown.intersects(MenuStrip(host))) << shown.y();
  EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(shown));
  EXPECT_EQ(shown.top(), MenuStrip(host).bottom() + 1 + 8);

  // A window the program places itself may lie where it says.
  Plain& centred = platform::MakeWindow<Plain>(Shape{600, 600, false, {}, "vxmp", false, true});
  centred.Show();
  EXPECT_EQ(centred.Top(), 240);
}

TEST_F(WindowPlacementTest, TheImageHostsWindowOpensWithItsMenusClearOfThePalettes) {
  rt_.screens.screens = {{0, 0, 1920, 1080}};
  // The palette exists, hidden, before the host's window first shows; it shows over the host.
  Plain& palette = platform::MakeWindow<Plain>(
      Shape{220, 239, false, platform::Window::Frame::GlobalFloating, ""});
  palette.SetLeft(200);
  palette.SetTop(200);
  Plain& host = platform::MakeWindow<Plain>(Shape{1100, 680, true, {}, "8BIM", true});
  ShowSettled(host);
  ShowSettled(palette);
  EXPECT_FALSE(MenuStrip(host).intersects(Outline(palette)));
  EXPECT_EQ(host.Left(), 200 + 220 + 8);  // beside it rather than under it
  EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(Outline(host)));

  // On a small screen the host takes the screen; its menus still lie clear.
  host.Close();
  rt_.screens.screens = {{0, 0, 1024, 768}};
  Plain& small = platform::MakeWindow<Plain>(Shape{1100, 680, true, {}, "8BIM", true});
  ShowSettled(small);
  EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(Outline(small)));
  EXPECT_EQ(Outline(small).width(), 1024);
  EXPECT_FALSE(MenuStrip(small).intersects(Outline(palette)));
}

}  // namespace
