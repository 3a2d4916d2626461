#include <gtest/gtest.h>

#include "platform/qt_access.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <set>

#include "app/vxm_module.h"
#include "host/host_window.h"
#include "host/image_host.h"
#include "palette_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

using testing_palette::Log;
using testing_palette::PaletteTest;
namespace key = platform::key;

class ShortcutTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    TheApp().shortcutkeys = 1;
    Palette();
  }
  // The keys go down together and are polled by one tick.
  void Hold(std::set<int> keys) {
    rt_.keyboard.down = std::move(keys);
    Tick();
  }
  void ReleaseAll() {
    rt_.keyboard.ReleaseAll();
    Tick();
  }
};

TEST_F(ShortcutTest, EachModifierTableHasItsGate) {
  const int Cmd = key::kCommand, Ctl = key::kControl, Opt = key::kOption, Sh = key::kShift;
  const int D = key::kD;
  struct Case {
    int32_t shortcutkeys, modkey;
    std::set<int> keys;
    bool fires;
  };
  const std::vector<Case> cases = {
      {1, 0, {Cmd, D}, true},
      {1, 0, {key::kRightCommand, D}, true},
      {1, 0, {Cmd, Sh, D}, false},
      {1, 0, {Cmd, Ctl, D}, false},
      {1, 0, {Cmd, Opt, D}, false},
      {1, 0, {Cmd, key::kRightOption, D}, false},
      {1, 0, {D}, false},
      {1, 0, {Ctl, D}, false},
      {1, 1, {Ctl, D}, true},
      {1, 1, {key::kRightControl, D}, true},
      {1, 1, {Cmd, Ctl, D}, false},
      {1, 1, {Ctl, Sh, D}, false},
      {1, 1, {Cmd, D}, false},
      {1, 2, {Ctl, Sh, D}, true},
      {1, 2, {Ctl, key::kRightShift, D}, true},
      {1, 2, {Ctl, D}, false},
      {1, 2, {Cmd, Ctl, Sh, D}, false},
      {1, 2, {Ctl, Sh, Opt, D}, false},
      {1, 2, {Sh, D}, false},
      // Shortcuts off, a value no control writes, a modifier table that does not exist.
      {0, 0, {Cmd, D}, false},
      {2, 0, {Cmd, D}, false},
      {1, 3, {Cmd, D}, false},
      {1, 3, {Ctl, D}, false},
      {1, -1, {Cmd, D}, false},
  };
  for (const Case& c : cases) {
    TheApp().shortcutkeys = c.shortcutkeys;
    TheApp().modkey = c.modkey;
    ReleaseAll();
    TakeLog();
    Hold(c.keys);
    EXPECT_EQ(TakeLog(), c.fires ? Log{"dltalpha [busy]"} : Log{})
        << c.shortcutkeys << "/" << c.modkey << " with " << c.keys.size() << " keys";
  }
}

TEST_F(ShortcutTest, RowsHeldTogetherFireInTableOrderWithTheirOwnChoices) {
  class mainwindow& p = Palette();
  p.filtermenu->SetListIndex(3);     // "Letter Box": what F applies
  p.blurpixelspop->SetListIndex(2);  // "3": what B passes
  Hold({key::kCommand, key::kC, key::kX, key::kB, key::kF, key::kA, key::kN});
  EXPECT_EQ(TakeLog(), (Log{"d1spsg [busy] 0,0,0,0,0,0,0,0,0,0,0,0,0,0 <newbutton>",
                            "mkalpha [busy] <alphabutton>", "letterbox [busy]", "blur [busy] 3",
                            "letterbox [busy]", "ntsccolors [busy]"}));
  EXPECT_EQ(recorder_.Colour(), " [grey]");
}

TEST_F(ShortcutTest, AHeldShortcutFiresOncePerPress) {
  Hold({key::kCommand, key::kD});
  Tick(50);
  EXPECT_EQ(TakeLog(), Log{"dltalpha [busy]"});
  // The modifier let go and pressed again while the key stays down: the same press.
  Hold({key::kD});
  Hold({key::kCommand, key::kD});
  EXPECT_EQ(TakeLog(), Log{});
  // The key released and pressed again: a new press.
  Hold({key::kCommand});
  Hold({key::kCommand, key::kD});
  Tick(5);
  EXPECT_EQ(TakeLog(), Log{"dltalpha [busy]"});
}

TEST_F(ShortcutTest, NothingIsPolledWhileAnotherProcessIsInFront) {
  rt_.processes.SwitchTo("vxmp");
  TakeLog();
  Hold({key::kCommand, key::kD});
  EXPECT_EQ(TakeLog(), Log{});
  rt_.processes.SwitchTo("8BIM");
  TakeLog();
  Tick();
  EXPECT_EQ(TakeLog(), Log{"dltalpha [busy]"});
}

TEST_F(ShortcutTest, ATickDuringAnActionStartsNothing) {
  class mainwindow& p = Palette();
  Tick();
  ASSERT_TRUE(p.Visible());
  TheApp().bugbool = 1;  // a bug grid that no 720-pixel canvas holds: New Image refuses
  TheApp().bugx = 700;
  TheApp().bugw = 100;
  Log during;
  rt_.messages.onShow = [&](const platform::MessageBoxRequest&) {
    // This program is in front for the message, and a shortcut is held.
    rt_.keyboard.down = {key::kCommand, key::kD};
    Tick(3);           // a tick that reached the palette anyway
    QTest::qWait(20);  // the palette's own timer, inside the message's loop
    during = TakeLog();
  };
  p.newimage->Push();
  EXPECT_EQ(during, Log{"front vxmp"});
  EXPECT_TRUE(p.Visible());  // not hidden while this program had the front for the message
  EXPECT_FALSE(miniwindow().newbutton->Value());
  // Once the action is over, the host is back and the held shortcut fires.
  Tick();
  EXPECT_EQ(TakeLog(), (Log{"front 8BIM", "dltalpha [busy]"}));
}

TEST_F(ShortcutTest, SaveRunsWithoutTheDocumentQuestionAndUnwiredRowsDoNothing) {
  class mainwindow& p = Palette();
  Tick();
  // Counts what the palette paints; the busy colour paints its strip at once.
  struct Spy : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } spy;
  QCoreApplication::processEvents();
  platform::qt::ContentOf(p)->installEventFilter(&spy);
  for (int k : {key::kS, key::kT, key::kG, key::kComma}) {
    Hold({key::kCommand, k});
    ReleaseAll();
  }
  platform::qt::ContentOf(p)->removeEventFilter(&spy);
  EXPECT_EQ(spy.paints, 0);
  EXPECT_EQ(TakeLog(), Log{});

  int saves = 0;
  palette::Entries().saveProductionFile = [&](class mainwindow&) { ++saves; };
  recorder_.answers["chkopndoc"] = "0";
  Hold({key::kCommand, key::kS});
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(TakeLog(), Log{});  // no chkopndoc
}

// The image host's window, wired as the program wires it, with every palette shortcut pressed in
// it under each modifier table: the palette's row or the host's menu acts, never both.
TEST_F(ShortcutTest, InTheHostWindowEveryKeyPressDoesOneThing) {
  int later = 0;  // the later parts' entry points, which the fixture leaves unwired
  palette::EntryPoints& e = palette::Entries();
  e.saveProductionFile = [&](class mainwindow&) { ++later; };
  e.plinthwick = [&](class mainwindow&) { ++later; };
  e.showCaptureWindow = [&] { ++later; };
  e.photoVideoQuickRun = [&] { ++later; };
  recorder_.answers["chkopndoc"] = "1";

  host::ImageHost host;
  host::HostWindow window(host);
  window.SetTakenKeys([](const platform::KeyChord& k) { return palette::ShortcutTakes(k); });
  QWidget* w = window.Widget();
  window.BringForward();
  QApplication::setActiveWindow(w);
  Log hostActs;
  QAction* open = nullptr;
  for (QAction* a : w->findChildren<QAction*>()) {
    QObject::connect(a, &QAction::triggered,
                     [&hostActs, a] { hostActs.push_back(a->text().toStdString()); });
    if (a->text() == "Open...") open = a;
  }
  ASSERT_NE(open, nullptr);

  const std::string letters = "NADSVFOEBXCTGR,";  // the rows' keys, in row order
  ASSERT_EQ(letters.size(), palette::ShortcutRows().size());
  struct Table {
    int32_t shortcutkeys, modkey;
    std::set<int> held;
    Qt::KeyboardModifiers qt;
    const char* openShows;  // Open's shortcut as its menu shows it
  };
  const std::vector<Table> tables = {
      {1, 0, {key::kCommand}, Qt::ControlModifier, ""},
      {1, 1, {key::kControl}, Qt::MetaModifier, "Ctrl+O"},
      {1, 2, {key::kControl, key::kShift}, Qt::MetaModifier | Qt::ShiftModifier, "Ctrl+O"},
      // Off: the host's Open has its key again, and nothing else answers it.
      {0, 0, {key::kCommand}, Qt::ControlModifier, "Ctrl+O"},
  };
  for (const Table& t : tables) {
    TheApp().shortcutkeys = t.shortcutkeys;
    TheApp().modkey = t.modkey;
    // The File menu as it opens shows only the keys the host still owns.
    emit qobject_cast<QMenu*>(open->parent())->aboutToShow();
    EXPECT_EQ(open->shortcut().toString().toStdString(), t.openShows) << t.modkey;
    for (size_t i = 0; i < letters.size(); ++i) {
      rt_.processes.SwitchTo("8BIM");  // Zorvane brought this program forward
      ReleaseAll();
      TakeLog();
      hostActs.clear();
      later = 0;
      std::set<int> keys = t.held;
      keys.insert(palette::ShortcutRows()[i].key);
      rt_.keyboard.down = keys;
      QTest::keyPress(w, static_cast<Qt::Key>(letters[i]), t.qt);
      Tick();
      QTest::keyRelease(w, static_cast<Qt::Key>(letters[i]), t.qt);
      const bool paletteActs = !TakeLog().empty() || later > 0;
      const std::string what = std::string(1, letters[i]) + " with modkey " +
                               std::to_string(t.modkey) + ", shortcuts " +
                               std::to_string(t.shortcutkeys);
      if (t.shortcutkeys == 1) {
        EXPECT_TRUE(paletteActs) << what;
        EXPECT_EQ(hostActs, Log{}) << what;
      } else {
        EXPECT_FALSE(paletteActs) << what;
        EXPECT_EQ(hostActs, letters[i] == 'O' ? Log{"Open..."} : Log{}) << what;
      }
    }
  }
}

}  // namespace
