#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>

#include "app/app.h"
#include "capture/deck_settings_window.h"
#include "ftp/prefswindow.h"
#include "platform/qt_access.h"
#include "platform/window.h"
#include "save/replace_file_window.h"
#include "save/savewindow.h"
#include "shell_fixture.h"
#include "titles/pkeditwindow.h"
#include "titles/pkwaitwindow.h"

namespace {

// A window that another is made modal to, as the capture and title list windows are.
class OwnerWindow : public platform::Window {
 public:
  OwnerWindow() : Window("ownerwindow") {}
};

// The windows that hold the program while they show: none can be minimised or maximised, none
// that its layout gives no close box has one, one with a Cancel button answers Esc with it, and
// one that a window manager minimises all the same comes straight back.
TEST_F(ShellTest, ModalWindowsCannotBeMinimisedAndAnswerEscWithCancel) {
  class OwnerWindow& owner = platform::MakeWindow<OwnerWindow>();
  owner.Show();
  struct Case {
    const char* what;
    std::function<platform::Window&()> open;
    bool closeBox;
    bool escHides;
  };
  const std::vector<Case> cases = {
      {"save window", []() -> platform::Window& { return savewindow(); }, false, true},
      {"replace prompt", []() -> platform::Window& { return ReplaceFileWindow(); }, false, true},
      // Done is its only way out, and Esc does what Done does.
      {"advanced preferences", []() -> platform::Window& { return PrefsWindow(); }, false, true},
      {"row editor",
       [&owner]() -> platform::Window& {
         class pkeditwindow& w = pkeditwindow();
         w.SetModalTo(&owner);
         return w;
       },
       true, true},
      {"deck control settings",
       [&owner]() -> platform::Window& {
         class ControlPrefswindow& w = ControlPrefswindow();
         w.SetModalTo(&owner);
         return w;
       },
       true, true},
      {"build progress", []() -> platform::Window& { return pkwaitwindow(); }, false, false},
  };
  for (const Case& c : cases) {
    platform::Window& w = c.open();
    w.Show();
    QWidget* top = platform::qt::WidgetOf(w);
    const Qt::WindowFlags f = top->windowFlags();
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << c.what;
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << c.what;
    EXPECT_EQ(static_cast<bool>(f & Qt::WindowCloseButtonHint), c.closeBox) << c.what;

    top->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(top->isMinimized()) << c.what;
    EXPECT_TRUE(w.Visible()) << c.what;

    QWidget* focus = top->focusWidget() ? top->focusWidget() : top;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(w.Visible(), !c.escHides) << c.what;
    w.Close();
    platform::DestroyClosedWindows();
  }
}

}  // namespace
