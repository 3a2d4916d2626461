#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "platform/controls.h"
#include "platform/qt_access.h"
#include "platform/test_services.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// A window laid out as the palette is: a tab panel, a group box on one page, radio buttons in
// both, a popup and a check box.
class SampleWindow : public platform::Window {
 public:
  SampleWindow() : platform::Window("samplewindow") {}
  platform::TabPanel* tabs = nullptr;
  platform::GroupBox* box = nullptr;
  platform::RadioButton *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *b2 = nullptr;
  platform::PopupMenu* popup = nullptr;
  platform::CheckBox* check = nullptr;
  std::vector<std::string> log;
  int resized = 0;
  void Event_Resized() override { ++resized; }

 protected:
  void Layout() override {
    SetWidth(220);
    SetHeight(239);
  }
  void CreateControls() override {
    using platform::Rect;
    tabs = &Add<platform::TabPanel>("tabs", Rect{0, 0, 220, 239},
                                    std::vector<std::string>{"Main", "Prefs"});
    a1 = &Add<platform::RadioButton>("a1", Rect{20, 46, 80, 20}, "Standard");
    a2 = &Add<platform::RadioButton>("a2", Rect{119, 46, 80, 20}, "Inverse");
    box = &Add<platform::GroupBox>("box", Rect{9, 75, 204, 41}, "Group");
    b1 = &Add<platform::RadioButton>("b1", Rect{21, 93, 80, 20}, "Prepared");
    b2 = &Add<platform::RadioButton>("b2", Rect{120, 93, 80, 20}, "Raw");
    popup = &Add<platform::PopupMenu>("popup", Rect{18, 143, 180, 20},
                                      std::vector<std::string>{"Heading", "---", "One", "Two"});
    check = &Add<platform::CheckBox>("check", Rect{18, 170, 180, 20}, "Alpha");
    for (platform::Control* c : std::initializer_list<platform::Control*>{a1, a2, box})
      c->SetContainer(tabs, 1);
    b1->SetContainer(box);
    b2->SetContainer(box);
    popup->SetContainer(tabs, 0);
    for (auto* r : {a1, a2, b1, b2}) r->Action = [this, r] { log.push_back(r->Name()); };
    popup->Change = [this] {
      log.push_back("change " + std::to_string(popup->ListIndex()));
      // The format popups move a heading row to the first real row, from inside Change.
      if (popup->ListIndex() < 2) popup->SetListIndex(2);
    };
    check->Action = [this] { log.push_back(check->Value() ? "check on" : "check off"); };
    tabs->Change = [this] { log.push_back("tab " + std::to_string(tabs->Value())); };
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { w_ = &platform::MakeWindow<SampleWindow>(); }
  platform::FakeRuntime rt_;  // closes and destroys the window afterwards
  SampleWindow* w_ = nullptr;
};

TEST_F(ControlsTest, RadioButtonsExcludeEachOtherWithinTheirContainerOnly) {
  w_->a1->SetValue(true);
  w_->b2->SetValue(true);
  w_->a2->SetValue(true);
  w_->a2->SetValue(true);  // already on: no second Action
  EXPECT_FALSE(w_->a1->Value());
  EXPECT_TRUE(w_->a2->Value());
  EXPECT_TRUE(w_->b2->Value());
  EXPECT_EQ(w_->log, (std::vector<std::string>{"a1", "b2", "a2"}));

  // A click does what code does, and clicking a button that is on leaves it on.
  w_->tabs->SetValue(1);
  w_->Show();
  w_->log.clear();
  QTest::mouseClick(platform::qt::WidgetOf(*w_->b1), Qt::LeftButton);
  QTest::mouseClick(platform::qt::WidgetOf(*w_->b1), Qt::LeftButton);
  EXPECT_TRUE(w_->b1->Value());
  EXPECT_FALSE(w_->b2->Value());
  EXPECT_EQ(w_->log, std::vector<std::string>{"b1"});
}

TEST_F(ControlsTest, ValuesSetByCodeFireTheControlsEvents) {
  w_->popup->SetListIndex(1);  // re-entered: Change moves it to row 2
  EXPECT_EQ(w_->popup->ListIndex(), 2);
  EXPECT_EQ(w_->popup->Text(), "One");
  w_->popup->SetListIndex(2);   // no change, no event
  w_->popup->SetListIndex(99);  // no such row: the selection stays
  EXPECT_EQ(w_->popup->ListIndex(), 2);
  w_->check->SetValue(true);
  w_->check->SetValue(true);
  w_->check->SetValue(false);
  EXPECT_EQ(w_->log, (std::vector<std::string>{"change 1", "change 2", "check on", "check off"}));
}

TEST_F(ControlsTest, TabPagesShowOnlyTheirOwnControls) {
  w_->Show();
  auto shows = [](platform::Control* c) { return platform::qt::WidgetOf(*c)->isVisible(); };
  EXPECT_TRUE(shows(w_->popup));
  EXPECT_FALSE(shows(w_->a1));
  EXPECT_FALSE(shows(w_->b1));  // in a group box on the hidden page
  w_->tabs->SetValue(1);
  EXPECT_FALSE(shows(w_->popup));
  EXPECT_TRUE(shows(w_->a1));
  EXPECT_TRUE(shows(w_->b1));
  w_->box->SetVisible(false);
  EXPECT_FALSE(shows(w_->b1));
  EXPECT_EQ(w_->log, std::vector<std::string>{"tab 1"});
}

TEST_F(ControlsTest, ATickDuringAMessageBoxStartsNothing) {
  platform::Timer timer;
  int ticks = 0, ticksDuringBox = -1;
  timer.Action = [&] { ++ticks; };
  timer.SetPeriod(1);
  timer.SetMode(2);
  rt_.messages.onShow = [&](const platform::MessageBoxRequest&) {
    const int before = ticks;
    QTest::qWait(30);  // the message box's own event loop
    ticksDuringBox = ticks - before;
  };
  platform::MsgBox("Busy");
  EXPECT_EQ(ticksDuringBox, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));

  // A single shot fires once and turns itself off.
  platform::Timer once;
  int fired = 0;
  once.Action = [&] { ++fired; };
  once.SetPeriod(1);
  once.SetMode(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 2000));
  QTest::qWait(30);  // time for a second shot, which must not come
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(once.Mode(), 0);
}

// Counts the paint events a widget receives, with their areas.
class PaintSpy : public QObject {
 public:
  std::vector<QRect> painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(e)->rect());
    return false;
  }
};

TEST_F(ControlsTest, RefreshRectPaintsTheStripAtOnce) {
  w_->Show();
  QTest::qWait(20);  // the first full paint
  PaintSpy spy;
  platform::qt::ContentOf(*w_)->installEventFilter(&spy);
  w_->SetBackColor({203, 70, 70});
  EXPECT_TRUE(spy.painted.empty());  // a new colour alone paints nothing
  w_->RefreshRect(0, 0, 220, 27);
  // Painted before any event loop turn, the strip only.
  ASSERT_EQ(spy.painted.size(), 1u);
  EXPECT_EQ(spy.painted[0], QRect(0, 0, 220, 27));
  EXPECT_EQ(platform::qt::ContentOf(*w_)->grab(QRect(0, 0, 220, 27)).toImage().pixelColor(2, 2),
            QColor(203, 70, 70));
  platform::qt::ContentOf(*w_)->removeEventFilter(&spy);
}

TEST_F(ControlsTest, ChangingTheSizeRaisesResized) {
  EXPECT_EQ(w_->Width(), 220);
  w_->SetWidth(221);  // the capture window sets up its preview again this way
  w_->SetWidth(221);
  EXPECT_EQ(w_->Width(), 221);
  EXPECT_EQ(w_->Height(), 239);
  EXPECT_EQ(w_->resized, 1);
}

TEST_F(ControlsTest, TheGetterMakesOneInstanceAndANewOneAfterClosing) {
  platform::Instance<SampleWindow> instance;
  SampleWindow& first = instance.Get();
  EXPECT_EQ(&instance.Get(), &first);
  EXPECT_FALSE(first.Visible());  // created hidden
  first.Close();
  EXPECT_EQ(instance.Peek(), nullptr);
  EXPECT_NE(&instance.Get(), &first);
  EXPECT_EQ(rt_.events.size(), 0u);  // nothing showed
  instance.Get().Close();            // before the getter itself goes
}

TEST_F(ControlsTest, AListsHiddenColumnsAreKeptNeverDrawnAndACellClickMayTakeTheClick) {
  auto& list = w_->Add<platform::ListBox>("list", platform::Rect{0, 0, 200, 100}, 3);
  list.SetVisibleColumns(1);
  list.SetSingleSelection(true);
  for (const char* name : {"one", "two"}) {
    list.AddRow(name);
    list.SetCell(list.LastIndex(), 2, std::string("secret ") + name);
  }
  EXPECT_EQ(list.Cell(1, 2), "secret two");
  auto* tree = static_cast<QTreeWidget*>(platform::qt::WidgetOf(list));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "two");
  EXPECT_EQ(tree->topLevelItem(1)->text(2), "");  // not on screen, not for a screen reader
  EXPECT_TRUE(tree->isColumnHidden(2));

  std::vector<std::string> clicks;
  bool take = true;
  list.CellClick = [&](int row, int column, int, int) {
    clicks.push_back(std::to_string(row) + "," + std::to_string(column));
    return take;
  };
  list.ClickCell(0, 0);  // taken: the list does nothing more
  EXPECT_EQ(list.ListIndex(), -1);
  take = false;
  list.ClickCell(0, 0);
  list.ClickCell(1, 2);  // one row at a time
  EXPECT_FALSE(list.Selected(0));
  EXPECT_TRUE(list.Selected(1));
  list.ClickCell(5, 0);  // no such row: nothing
  EXPECT_EQ(clicks, (std::vector<std::string>{"0,0", "0,0", "1,2"}));
}

}  // namespace
