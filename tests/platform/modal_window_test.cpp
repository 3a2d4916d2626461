// Windows shown modally: the desktop's nested loop, and the test services' answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/qt_access.h"
#include "platform/runtime.h"
#include "platform/test_services.h"
#include "platform/window.h"

namespace {

class AskWindow : public platform::Window {
 public:
  AskWindow() : platform::Window("askwindow") {}
  platform::PushButton* no = nullptr;
  platform::PushButton* yes = nullptr;
  std::string answer;

 protected:
  void Layout() override {
    SetFrame(Frame::Sheet);
    SetWidth(200);
    SetHeight(80);
  }
  void CreateControls() override {
    no = &Add<platform::PushButton>("no", platform::Rect{20, 40, 60, 20}, "No");
    no->Action = [this] {
      answer = "no";
      Hide();
    };
    yes = &Add<platform::PushButton>("yes", platform::Rect{100, 40, 60, 20}, "Yes");
    yes->SetDefault(true);
    yes->Action = [this] {
      Hide();
      answer = "yes";  // after hiding: the caller still sees it
    };
  }
};

TEST(ModalWindow, TheDesktopWaitsUntilAHandlerHidesOrClosesTheWindow) {
  AskWindow& w = platform::MakeWindow<AskWindow>();
  bool tickedInside = false;
  QTimer::singleShot(0, [&] {
    tickedInside = platform::ModalDepth() > 0 && w.Visible();
    w.yes->Push();
  });
  w.ShowModal();
  EXPECT_TRUE(tickedInside);
  EXPECT_EQ(w.answer, "yes");
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(platform::ModalDepth(), 0);

  // Closed, and destroyed by the loop, while it waits.
  QTimer::singleShot(0, [&] { w.Close(); });
  w.ShowModal();
  EXPECT_EQ(platform::AllWindows().size(), 0u);
  platform::DestroyClosedWindows();
}

TEST(ModalWindow, TestServicesAnswerByCaptionOrTheDefaultButton) {
  platform::FakeRuntime rt;
  AskWindow& w = platform::MakeWindow<AskWindow>();
  std::vector<std::string> answered;
  rt.modals.onAnswer = [&](platform::Window&, const std::string& caption) {
    answered.push_back(caption);
  };
  rt.modals.answers = {"no", "maybe"};
  for (const char* expected : {"no", "yes", "yes"}) {
    w.answer.clear();
    w.ShowModal();
    EXPECT_EQ(w.answer, expected);
    EXPECT_FALSE(w.Visible());
  }
  // "maybe" is no button: the default answered it, as Return would.
  EXPECT_EQ(answered, (std::vector<std::string>{"No", "Yes", "Yes"}));
  EXPECT_EQ(rt.modals.shown.size(), 3u);
}

// A message that comes up while the user presses a window's keys (the capture window's Space
// drives the deck) is not answered by them unread: keys pressed as it shows, and the repeats of
// a key held from before, do nothing; once it has shown for a moment Esc and Return work.
TEST(MessageBox, KeysAnswerItOnlyOnceItHasShownForAMoment) {
  bool upAfterTheMoment = false;
  const auto keyTarget = [] {
    QWidget* box = QApplication::activeModalWidget();
    return box && box->focusWidget() ? box->focusWidget() : box;
  };
  QTimer::singleShot(0, [&] {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Space);
    QTest::keyClick(target, Qt::Key_Return);
    QTimer::singleShot(platform::kMessageBoxKeyDelayMs + 50, [&] {
      QWidget* target = keyTarget();
      ASSERT_NE(target, nullptr);
      // Return held down from before: it repeats, once as the toolkit marks a repeat and once
      // as X sends one (up and down at one moment), and goes up.
      const auto send = [target](QEvent::Type type, bool repeat, quint64 time) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
        key.setTimestamp(time);
        QApplication::sendEvent(target, &key);
      };
      send(QEvent::KeyPress, true, 100000);
      send(QEvent::KeyRelease, false, 100040);
      send(QEvent::KeyPress, false, 100040);
      send(QEvent::KeyRelease, false, 100300);
      upAfterTheMoment = target->window()->isVisible();
      QTest::keyClick(target, Qt::Key_Escape);
    });
  });
  const int answer = platform::ShowMessageBox(
      {"The serial port \"deck\" stopped working.", {"Cancel", "OK"}, 1, 0});
  EXPECT_TRUE(upAfterTheMoment);
  EXPECT_EQ(answer, 0);  // Esc; any key before it would have answered OK
}

// A message naming a long path without blanks shows all of it: its lines are broken inside the
// path where they must, each within the box, and the box stays within its usual width.
TEST(MessageBox, ALongPathIsWrappedWithinTheBox) {
  const std::string path = "/home/editor/promos/" + std::string(240, 'n') + ".psd";
  const std::string text = "\"" + path + "\" could not be written: the disk is full.";
  QString shown;
  bool fits = true;
  int width = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    shown = label->text();
    const QFontMetrics metrics(label->font());
    for (const QString& line : shown.split(u'\n'))
      fits = fits && metrics.horizontalAdvance(line) <= label->width();
    width = box->width();
    box->buttons().front()->click();
  });
  platform::MsgBox(text);
  EXPECT_EQ(shown.count(u'\n') > 0, true) << shown.toStdString();
  EXPECT_EQ(QString(shown).remove(u'\n').remove(u' ').toStdString(),
            QString::fromStdString(text).remove(u' ').toStdString());
  EXPECT_TRUE(fits) << shown.toStdString();
  EXPECT_LE(width, 600);
}

}  // namespace
