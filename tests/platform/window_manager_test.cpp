// The runtime's windows under a real window manager: Xvfb with openbox or metacity, or with none,
// each started by the test when it is installed (the test is skipped otherwise). The checks run
// in a second run of this test program on that display, as the offscreen platform of the others
// has no window manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/qt_access.h"
#include "platform/window.h"

namespace {

// Set in the second run: the window manager of its display, or "none".
constexpr const char* kOnTheDisplay = "VXM_UNDER_WINDOW_MANAGER";

class SaveLikeWindow : public platform::Window {
 public:
  SaveLikeWindow() : platform::Window("savelikewindow") {}

 protected:
  void Layout() override {
    SetFrame(Frame::MovableModal);
    SetResizable(false);
    SetCloseBox(false);
    SetWidth(398);
    SetHeight(268);
  }
};

class PaletteLikeWindow : public platform::Window {
 public:
  PaletteLikeWindow() : platform::Window("palettelikewindow") {}

 protected:
  void Layout() override {
    SetFrame(Frame::GlobalFloating);
    SetResizable(false);
    SetWidth(220);
    SetHeight(239);
  }
};

// As its minimise button does: the window manager iconifies the window, which then comes back.
void ExpectBackWhenMinimised(platform::Window& w) {
  w.Show();
  QWidget* top = platform::qt::WidgetOf(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  const QString id = QString::number(top->winId());
  ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", id}), 0);
  QTest::qWait(1500);
  EXPECT_FALSE(top->isMinimized());
  EXPECT_TRUE(top->windowHandle()->isExposed());
  w.Close();
}

// Openbox offers to minimise every window, a modal one included; minimised by it, the window that
// holds the program comes straight back.
TEST(UnderOpenbox, AModalWindowMinimisedByTheWindowManagerComesBack) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectBackWhenMinimised(platform::MakeWindow<SaveLikeWindow>());
}

// A floating window (a palette, the FTP Status window) belongs in no task bar where it could be
// found again once minimised: it comes straight back too.
TEST(UnderOpenbox, AFloatingWindowMinimisedByTheWindowManagerComesBack) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectBackWhenMinimised(platform::MakeWindow<PaletteLikeWindow>());
}

// The host's menu keys are looked up by the key that types them; a layout chosen while the
// program runs (a layout switcher, a desktop that sets it after log-in) moves them.
TEST(UnderOpenbox, AKeyIsFoundOnALayoutChosenWhileTheProgramRuns) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  namespace key = platform::key;
  using platform::Keyboard::KeyOfCharacter;
  ASSERT_EQ(QProcess::execute("setxkbmap", {"us"}), 0);
  EXPECT_EQ(KeyOfCharacter('Q'), key::kQ);
  // On a French keyboard Q and A trade places; O stays where it was.
  ASSERT_EQ(QProcess::execute("setxkbmap", {"fr"}), 0);
  EXPECT_EQ(KeyOfCharacter('Q'), key::kA);
  EXPECT_EQ(KeyOfCharacter('a'), key::kQ);
  EXPECT_EQ(KeyOfCharacter('O'), key::kO);
  ASSERT_EQ(QProcess::execute("setxkbmap", {"us"}), 0);
  EXPECT_EQ(KeyOfCharacter('Q'), key::kQ);
}

class CaptureLikeWindow : public platform::Window {
 public:
  CaptureLikeWindow() : platform::Window("capturelikewindow") {}

 protected:
  void Layout() override {
    SetFrame(Frame::Document);
    SetResizable(false);
    SetWidth(720);
    SetHeight(581);
  }
};

// A window put partly off the screen, and one that grows there, lie wholly on it, the frame
// openbox draws around them included.
TEST(UnderOpenbox, AWindowLiesWhollyOnTheScreenWithItsFrame) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  CaptureLikeWindow& w = platform::MakeWindow<CaptureLikeWindow>();
  w.SetLeft(900);
  w.SetTop(800);
  w.Show();
  QWidget* top = platform::qt::WidgetOf(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  QTest::qWait(500);  // framed, then put on the screen again with its frame
  const QRect screen = top->screen()->availableGeometry();
  EXPECT_GT(top->frameGeometry().height(), 581) << "no frame";
  EXPECT_TRUE(screen.contains(top->frameGeometry())) << top->frameGeometry().y();
  EXPECT_EQ(top->frameGeometry().bottom(), screen.bottom());

  w.SetWidth(900);
  w.SetHeight(700);
  QTest::qWait(500);
  EXPECT_TRUE(screen.contains(top->frameGeometry())) << top->frameGeometry().x();
  EXPECT_EQ(top->frameGeometry().right(), screen.right());
  w.Close();
}

// A window the program shows takes the keyboard, so that its keys and Esc reach it at once; a
// palette never does. A window manager gives the focus to a new window; without one the
// runtime must.
void ExpectTheKeyboardGoesToAShownWindow() {
  PaletteLikeWindow& palette = platform::MakeWindow<PaletteLikeWindow>();
  palette.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::qt::WidgetOf(palette)));
  CaptureLikeWindow& w = platform::MakeWindow<CaptureLikeWindow>();
  w.Show();
  QWidget* top = platform::qt::WidgetOf(w);
  EXPECT_TRUE(QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 3000));
  palette.Show();
  QTest::qWait(300);
  EXPECT_EQ(QApplication::activeWindow(), top);
  palette.Close();
  w.Close();
}

TEST(UnderOpenbox, AShownWindowTakesTheKeyboard) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectTheKeyboardGoesToAShownWindow();
}

TEST(WithoutWindowManager, AShownWindowTakesTheKeyboard) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  ExpectTheKeyboardGoesToAShownWindow();
}

class DialogLikeWindow : public platform::Window {
 public:
  DialogLikeWindow() : platform::Window("dialoglikewindow") {}

 protected:
  void Layout() override {
    SetFrame(Frame::ModalDialog);
    SetResizable(false);
    SetCloseBox(false);
    SetWidth(300);
    SetHeight(200);
    SetBackColor({255, 0, 0});
  }
};

// Answers the dialog or message box that comes up once it has the keyboard, as the user would.
void AnswerOnceItHasTheKeyboard() {
  QTimer::singleShot(50, qApp, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || QApplication::activeWindow() != dialog) return AnswerOnceItHasTheKeyboard();
    dialog->reject();
  });
}

// When a dialog or message box closes, the window that opened it takes the keyboard again: the
// host's Save As, a message box, a window of the program's own (Deck Control Settings).
void ExpectTheKeyboardComesBackWhenADialogCloses() {
  CaptureLikeWindow& w = platform::MakeWindow<CaptureLikeWindow>();
  w.Show();
  QWidget* top = platform::qt::WidgetOf(w);
  const auto hasTheKeyboard = [top] {
    return QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 3000);
  };
  ASSERT_TRUE(hasTheKeyboard());
  const std::pair<const char*, std::function<void()>> dialogs[] = {
      {"message box",
       [] {
         AnswerOnceItHasTheKeyboard();
         platform::MsgBox("A message");
       }},
      {"file dialog",
       [] {
         AnswerOnceItHasTheKeyboard();
         platform::GetSaveFile("Save As", "x.png", {}, {});
       }},
      {"window of its own", [] {
         DialogLikeWindow& dialog = platform::MakeWindow<DialogLikeWindow>();
         dialog.Show();
         QWidget* d = platform::qt::WidgetOf(dialog);
         ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, 3000));
         dialog.Close();
       }}};
  for (const auto& [name, run] : dialogs) {
    run();
    EXPECT_TRUE(hasTheKeyboard()) << name;
  }
  w.Close();
}

TEST(UnderOpenbox, TheKeyboardComesBackWhenADialogCloses) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectTheKeyboardComesBackWhenADialogCloses();
}

TEST(WithoutWindowManager, TheKeyboardComesBackWhenADialogCloses) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  ExpectTheKeyboardComesBackWhenADialogCloses();
}

// A dialog that blocks nothing (Photo-Video) stays over a document window that comes forward
// after it, as a click on the image host's window brings it: it would sink out of reach.
TEST(WithoutWindowManager, AFreeDialogStaysOverADocumentThatComesForward) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  CaptureLikeWindow& document = platform::MakeWindow<CaptureLikeWindow>();
  document.SetBackColor({0, 0, 255});
  document.SetLeft(100);
  document.SetTop(100);
  document.Show();
  DialogLikeWindow& dialog = platform::MakeWindow<DialogLikeWindow>();
  dialog.SetLeft(200);
  dialog.SetTop(200);
  dialog.Show();
  QWidget* top = platform::qt::WidgetOf(document);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::qt::WidgetOf(dialog)));
  top->raise();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 3000));
  QTest::qWait(300);
  const QImage seen = top->screen()->grabWindow(0, 250, 250, 1, 1).toImage();
  EXPECT_EQ(seen.pixelColor(0, 0), QColor(255, 0, 0));
  dialog.Close();
  document.Close();
}

// A free dialog the user has open (Photo-Video) stays above the palettes when a document comes
// forward and the palette shows again, as the palette's tick shows it: it would hide the
// dialog's controls, and without a window manager neither could be moved out of the way.
void ExpectAFreeDialogStaysOverThePalettes() {
  CaptureLikeWindow& document = platform::MakeWindow<CaptureLikeWindow>();
  document.SetBackColor({0, 0, 255});
  document.SetLeft(50);
  document.SetTop(50);
  document.Show();
  DialogLikeWindow& dialog = platform::MakeWindow<DialogLikeWindow>();
  dialog.SetLeft(200);
  dialog.SetTop(200);
  dialog.Show();
  PaletteLikeWindow& palette = platform::MakeWindow<PaletteLikeWindow>();
  palette.SetBackColor({0, 255, 0});
  palette.SetLeft(350);
  palette.SetTop(300);
  QWidget* d = platform::qt::WidgetOf(dialog);
  QWidget* p = platform::qt::WidgetOf(palette);
  QWidget* top = platform::qt::WidgetOf(document);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  palette.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  palette.Hide();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 3000));
  palette.Show();
  QTest::qWait(500);
  const QRect both = d->geometry() & p->geometry();
  ASSERT_FALSE(both.isEmpty()) << "the palette lies beside the dialog";
  const QPoint at = both.center();
  const QImage seen = top->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
  EXPECT_EQ(seen.pixelColor(0, 0), QColor(255, 0, 0)) << seen.pixelColor(0, 0).name().toStdString();
  palette.Close();
  dialog.Close();
  document.Close();
}

TEST(UnderOpenbox, AFreeDialogStaysOverThePalettes) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectAFreeDialogStaysOverThePalettes();
}

TEST(WithoutWindowManager, AFreeDialogStaysOverThePalettes) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  ExpectAFreeDialogStaysOverThePalettes();
}

class HostLikeWindow : public platform::Window {
 public:
  HostLikeWindow() : platform::Window("hostlikewindow") {}

 protected:
  void Layout() override {
    SetFrame(Frame::Document);
    SetProcess("8BIM");
    SetResizable(false);
    SetWidth(700);
    SetHeight(500);
    SetBackColor({0, 0, 255});
  }
};

bool UnderAWindowManager() {
  return qEnvironmentVariable(kOnTheDisplay) != "none";
}

// The top-level windows from the bottom up, as the window manager stacks them or, with none, as
// the X server does.
std::vector<WId> Stacking() {
  QProcess p;
  std::vector<WId> ids;
  if (UnderAWindowManager()) {
    p.start("xprop", {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    p.waitForFinished(5000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    for (const QString& id : out.section('#', 1).split(',', Qt::SkipEmptyParts))
      ids.push_back(id.trimmed().toULongLong(nullptr, 16));
  } else {
    // Listed from the top down.
    p.start("xwininfo", {"-root", "-children"});
    p.waitForFinished(5000);
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n'))
      if (line.trimmed().startsWith("0x"))
        ids.insert(ids.begin(), line.trimmed().section(' ', 0, 0).toULongLong(nullptr, 16));
  }
  return ids;
}

// Whether the windows lie in this order, the first lowest.
::testing::AssertionResult StackedInOrder(
    const std::vector<std::pair<const char*, QWidget*>>& order) {
  const std::vector<WId> stacking = Stacking();
  std::string seen;
  int last = -1;
  bool ordered = true;
  for (const auto& [name, w] : order) {
    const auto at = std::find(stacking.begin(), stacking.end(), w->winId());
    const int place = at == stacking.end() ? -1 : static_cast<int>(at - stacking.begin());
    seen += std::string(seen.empty() ? "" : ", ") + name + " at " + std::to_string(place);
    ordered = ordered && place > last;
    last = place;
  }
  if (ordered) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << seen;
}

// Once the dialog or message box that comes up has shown for a moment, looks at it, then
// answers it as Esc would.
void LookAtTheDialogOnceShown(std::function<void(QWidget*)> look) {
  QTimer::singleShot(50, qApp, [look] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
      return LookAtTheDialogOnceShown(look);
    QTest::qWait(600);
    look(box);
    qobject_cast<QDialog*>(box)->reject();
  });
}

void ClickAt(QPoint at) {
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()),
                                          QString::number(at.y()), "click", "1"}),
            0);
  QTest::qWait(600);
}

// The order a user expects, whatever is clicked: the host's window at the bottom, the palette
// above it, a free dialog (About, Photo-Video) above the palette, a message box above all; and
// the palette stays on the screen, the same window, throughout.
void ExpectTheWindowsKeepTheirOrder() {
  HostLikeWindow& host = platform::MakeWindow<HostLikeWindow>();
  host.SetLeft(20);
  host.SetTop(40);
  host.Show();
  QWidget* h = platform::qt::WidgetOf(host);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(h));
  PaletteLikeWindow& palette = platform::MakeWindow<PaletteLikeWindow>();
  palette.SetLeft(100);
  palette.SetTop(100);
  palette.Show();
  QWidget* p = platform::qt::WidgetOf(palette);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  const WId paletteId = p->winId();
  // About opened from the palette: this program comes forward, and the palette's tick hides it.
  DialogLikeWindow& dialog = platform::MakeWindow<DialogLikeWindow>();
  dialog.SetLeft(250);
  dialog.SetTop(150);
  dialog.Show();
  QWidget* d = platform::qt::WidgetOf(dialog);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  palette.Hide();
  // The user clicks the host's document: the host comes forward, the palette shows again.
  ClickAt(h->geometry().bottomRight() - QPoint(20, 20));
  h->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([h] { return QApplication::activeWindow() == h; }, 3000));
  palette.Show();
  QTest::qWait(600);

  const std::vector<std::pair<const char*, QWidget*>> order{
      {"host", h}, {"palette", p}, {"dialog", d}};
  const std::pair<const char*, QPoint> clicks[] = {
      {"palette shown again", {}},
      {"a click on the palette", p->geometry().topLeft() + QPoint(10, 10)},
      {"a click on the host", h->geometry().bottomRight() - QPoint(20, 20)},
      {"a click on the palette again", p->geometry().topLeft() + QPoint(10, 10)}};
  for (const auto& [step, at] : clicks) {
    if (!at.isNull()) ClickAt(at);
    EXPECT_TRUE(StackedInOrder(order)) << step;
    EXPECT_TRUE(p->isVisible() && p->windowHandle()->isExposed()) << step;
    EXPECT_EQ(p->winId(), paletteId) << step;
  }

  // A message box lies above them all, a floating window shown again meanwhile (the FTP Status
  // window, told of a step) included.
  LookAtTheDialogOnceShown([&](QWidget* box) {
    EXPECT_TRUE(StackedInOrder({{"host", h}, {"palette", p}, {"dialog", d}, {"message box", box}}));
    palette.Hide();
    palette.Show();
    QTest::qWait(600);
    EXPECT_TRUE(StackedInOrder({{"host", h}, {"palette", p}, {"dialog", d}, {"message box", box}}))
        << "palette shown again";
  });
  platform::MsgBox("A message");
  dialog.Close();
  palette.Close();
  host.Close();
}

TEST(UnderOpenbox, TheWindowsKeepTheirOrder) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectTheWindowsKeepTheirOrder();
}

TEST(UnderMetacity, TheWindowsKeepTheirOrder) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Metacity";
  ExpectTheWindowsKeepTheirOrder();
}

TEST(WithoutWindowManager, TheWindowsKeepTheirOrder) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  ExpectTheWindowsKeepTheirOrder();
}

// Without a window manager no frame surrounds a window: a message box, a file dialog and a
// dialog of the image host's own draw the one-pixel edge the program's windows draw, so that a
// grey box over a grey window shows where it ends.
TEST(WithoutWindowManager, DialogsDrawAnEdge) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.None";
  const std::pair<const char*, std::function<void()>> dialogs[] = {
      {"message box", [] { platform::MsgBox("A message"); }},
      {"file dialog", [] { platform::GetSaveFile("Save As", "x.png", {}, {}); }},
      {"host's dialog", [] {
         QDialog dialog;
         dialog.resize(300, 200);
         dialog.exec();
       }}};
  for (const auto& [name, run] : dialogs) {
    QColor corner, inside, edge;
    LookAtTheDialogOnceShown([&](QWidget* box) {
      const QRect g = box->geometry();
      const QImage seen = box->screen()->grabWindow(0, g.x(), g.y(), 2, 2).toImage();
      corner = seen.pixelColor(0, 0);
      inside = seen.pixelColor(1, 1);
      edge = box->palette().color(QPalette::Dark);
    });
    run();
    EXPECT_EQ(corner.rgb(), edge.rgb()) << name << ": " << corner.name().toStdString();
    EXPECT_NE(inside.rgb(), edge.rgb()) << name;
  }
}

// A palette hides and shows again each time the front process changes: it lies where it lay,
// not a title bar higher each time (metacity leaves a window it lets go at its frame's corner).
void ExpectAWindowShownAgainLiesWhereItLay() {
  PaletteLikeWindow& palette = platform::MakeWindow<PaletteLikeWindow>();
  palette.SetLeft(300);
  palette.SetTop(300);
  palette.Show();
  QWidget* p = platform::qt::WidgetOf(palette);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  for (int i = 0; i < 2; ++i) {
    palette.Hide();
    QTest::qWait(500);
    palette.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    QTest::qWait(300);
    EXPECT_EQ(p->geometry().topLeft(), QPoint(300, 300)) << "shown again " << i + 1;
    EXPECT_EQ(p->mapToGlobal(QPoint(0, 0)), QPoint(300, 300)) << "shown again " << i + 1;
  }
  palette.Close();
}

TEST(UnderOpenbox, AWindowShownAgainLiesWhereItLay) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Openbox";
  ExpectAWindowShownAgainLiesWhereItLay();
}

TEST(UnderMetacity, AWindowShownAgainLiesWhereItLay) {
  if (!qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP() << "run by WindowManager.Metacity";
  ExpectAWindowShownAgainLiesWhereItLay();
}

// Runs the checks of `filter` in a second run of this program on a display of its own, with
// `manager` (openbox, metacity) managing it or, with "none", no window manager at all.
void RunOnXvfb(const QString& manager, const QString& filter, int count) {
  const bool withManager = manager != "none";
  std::vector<QString> programs{"Xvfb", "xdotool", "setxkbmap", "xprop", "xwininfo"};
  if (withManager) programs.push_back(manager);
  for (const QString& program : programs)
    if (QStandardPaths::findExecutable(program).isEmpty())
      GTEST_SKIP() << program.toStdString() << " is not installed";

  QProcess xvfb;
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForReadyRead(10000)) << "Xvfb did not start";
  const QString display = ":" + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  QProcess wm;
  if (withManager) {
    wm.setProcessEnvironment(env);
    wm.start(manager, manager == "metacity" ? QStringList{"--sm-disable"} : QStringList{});
    ASSERT_TRUE(wm.waitForStarted(10000));
    QTest::qWait(1500);  // until it manages the screen
  }

  QProcess checks;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(kOnTheDisplay, manager);
  checks.setProcessEnvironment(env);
  checks.setProcessChannelMode(QProcess::MergedChannels);
  checks.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
  const bool finished = checks.waitForFinished(120000);
  const std::string output = checks.readAll().toStdString();
  if (withManager) {
    wm.terminate();
    wm.waitForFinished(5000);
  }
  xvfb.terminate();
  xvfb.waitForFinished(5000);
  ASSERT_TRUE(finished) << output;
  EXPECT_EQ(checks.exitCode(), 0) << output;
  const std::string passed = "[  PASSED  ] " + std::to_string(count) + " test";
  EXPECT_NE(output.find(passed), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

TEST(WindowManager, Openbox) {
  if (qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP();
  RunOnXvfb("openbox", "UnderOpenbox.*", 9);
}

// Metacity keeps a window above another by other rules than openbox's (a window that belongs
// to a window not yet on the screen belongs to none), and lets a window go otherwise.
TEST(WindowManager, Metacity) {
  if (qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP();
  RunOnXvfb("metacity", "UnderMetacity.*", 2);
}

TEST(WindowManager, None) {
  if (qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP();
  RunOnXvfb("none", "WithoutWindowManager.*", 6);
}

}  // namespace
