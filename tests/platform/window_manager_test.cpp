// The runtime's windows under a real window manager: Xvfb with openbox, each started by the test
// when it is installed (the test is skipped otherwise). The checks run in a second run of this
// test program on that display, as the offscreen platform of the others has no window manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/qt_access.h"
#include "platform/window.h"

namespace {

constexpr const char* kOnTheDisplay = "VXM_UNDER_OPENBOX";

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

// Runs the checks of `filter` in a second run of this program on a display of its own, with
// openbox managing it or with no window manager at all.
void RunOnXvfb(bool withOpenbox, const QString& filter, int count) {
  std::vector<const char*> programs{"Xvfb", "xdotool", "setxkbmap"};
  if (withOpenbox) programs.push_back("openbox");
  for (const char* program : programs)
    if (QStandardPaths::findExecutable(program).isEmpty())
      GTEST_SKIP() << program << " is not installed";

  QProcess xvfb;
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForReadyRead(10000)) << "Xvfb did not start";
  const QString display = ":" + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  QProcess openbox;
  if (withOpenbox) {
    openbox.setProcessEnvironment(env);
    openbox.start("openbox", {});
    ASSERT_TRUE(openbox.waitForStarted(10000));
    QTest::qWait(1000);  // until it manages the screen
  }

  QProcess checks;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(kOnTheDisplay, "1");
  checks.setProcessEnvironment(env);
  checks.setProcessChannelMode(QProcess::MergedChannels);
  checks.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
  const bool finished = checks.waitForFinished(120000);
  const std::string output = checks.readAll().toStdString();
  if (withOpenbox) {
    openbox.terminate();
    openbox.waitForFinished(5000);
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
  RunOnXvfb(true, "UnderOpenbox.*", 7);
}

TEST(WindowManager, None) {
  if (qEnvironmentVariableIsSet(kOnTheDisplay)) GTEST_SKIP();
  RunOnXvfb(false, "WithoutWindowManager.*", 4);
}

}  // namespace
