// The runtime's one guard: whatever a handler raises, the user reads it and the program goes on.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/menus.h"
#include "platform/qt_access.h"
#include "platform/test_services.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// Sends throwing handlers through three kinds of event and checks that the error text lands in the
// fake runtime's message list while the window keeps answering. The fixture supplies a menu entry
// and a window with a button and a timer; Click, Choose and Tick share one signature, so the first
// test pairs every event with every error through a member pointer. The second test overrides
// ShowError in a window and expects the text there instead.
class GuardWindow : public platform::Window {
 public:
  GuardWindow() : platform::Window("guardwindow") {}
  // Null until CreateControls has run; Click dereferences it without a check.
  platform::PushButton* button = nullptr;
  platform::Timer timer{this};

 protected:
  void Layout() override { SetVisibleAtCreation(true); }
  void CreateControls() override {
    button = &Add<platform::PushButton>("button", platform::Rect{10, 10, 80, 20}, "Go");
  }
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& file = bar_.Append(std::make_unique<platform::MenuItem>());
    file.SetText("File");
    entry_ = &file.Append(std::make_unique<platform::MenuItem>());
    entry_->SetName("FileGo");
    entry_->SetText("Go");
    entry_->SetAutoEnable(true);
    platform::SetAppMenuBar(&bar_);
    w_ = &platform::MakeWindow<GuardWindow>();
  }
  void TearDown() override {
    platform::ClearAppMenuHandlers();
    // bar_ dies with the fixture, so its address is withdrawn first.
    platform::SetAppMenuBar(nullptr);
  }

 public:
  // Each way in sets `handler` as the event's handler and delivers the event as the toolkit
  // does: a mouse click, the menu entry's action, a timer's own tick.
  void Click(std::function<void()> handler) {
    w_->button->Action = std::move(handler);
    QTest::mouseClick(platform::qt::WidgetOf(*w_->button), Qt::LeftButton);
  }
  void Choose(std::function<void()> handler) {
    // Repeated calls reuse the same name, and the test needs the newest handler to run alone: an
    // earlier one throwing again would add a second message.
    platform::AddAppMenuHandler("FileGo", [handler] {
      handler();
      return true;
    });
    platform::qt::ActionOf(*entry_)->trigger();
  }
  void Tick(std::function<void()> handler) {
    bool ticked = false;
    w_->timer.Action = [&ticked, handler] {
      // Set before the handler runs, since a throw would skip it and the wait below would time
      // out.
      ticked = true;
      handler();
    };
    w_->timer.SetPeriod(1);
    // One tick only: a later one would write to the local `ticked` after Tick has returned.
    w_->timer.SetMode(platform::Timer::kModeSingle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
  }

 protected:
  platform::FakeRuntime rt_;
  platform::MenuBar bar_;
  platform::MenuItem* entry_ = nullptr;
  GuardWindow* w_ = nullptr;
};

TEST_F(DispatchTest, AHandlerThatRaisesShowsItsMessageAndTheProgramGoesOn) {
  using Way = void (DispatchTest::*)(std::function<void()>);
  struct Case {
    const char* event;
    Way way;
  };
  struct Error {
    std::function<void()> raise;
    const char* shown;
  };
  // TEST_F derives a class from the fixture, and there `&DispatchTest::Click` compiles only
  // because the three are public, not protected.
  const Case events[] = {{"button click", &DispatchTest::Click},
                         {"menu choice", &DispatchTest::Choose},
                         {"timer tick", &DispatchTest::Tick}};
  const Error errors[] = {
      {[] { throw platform::RuntimeError("The disk is full."); }, "The disk is full."},
      {[] { throw std::out_of_range("vector index out of range"); }, "vector index out of range"},
      {[] { throw 42; }, "An unexpected error occurred."},
  };
  for (const Case& c : events) {
    for (const Error& e : errors) {
      // Cleared once per pair, not before the second delivery, so the final size of 1 also proves
      // that the harmless handler showed nothing.
      rt_.messages.shown.clear();
      (this->*c.way)(e.raise);
      EXPECT_EQ(rt_.messages.Texts(), std::vector<std::string>{e.shown}) << c.event;
      // The same event again reaches its handler: nothing was left half-done.
      int handled = 0;
      (this->*c.way)([&] { ++handled; });
      EXPECT_EQ(handled, 1) << c.event << " after " << e.shown;
      EXPECT_EQ(rt_.messages.shown.size(), 1u) << c.event;
    }
  }
  EXPECT_TRUE(w_->Visible());
}

TEST_F(DispatchTest, AWindowTellsItsHandlersErrorsItsOwnWay) {
  class Telling : public GuardWindow {
   public:
    std::vector<std::string> told;
    void ShowError(const std::string& message) override { told.push_back(message); }
  };
  auto& w = platform::MakeWindow<Telling>();
  w.button->Action = [] { throw platform::RuntimeError("The disk is full."); };
  w.button->Push();
  EXPECT_EQ(w.told, std::vector<std::string>{"The disk is full."});
  // The override replaces the usual display: the text must not appear in both places.
  EXPECT_TRUE(rt_.messages.shown.empty());
}

}  // namespace
