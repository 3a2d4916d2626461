#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "app/app.h"
#include "app/pictures.h"
#include "platform/menus.h"
#include "platform/qt_access.h"
#include "shell/about_window.h"
#include "shell/webmessage_window.h"
#include "shell_fixture.h"

namespace {

TEST_F(ShellTest, AboutShowsTheVersionAndOkHandsTheFrontBack) {
  Build().LongVersion = "2.0.3";
  ASSERT_TRUE(platform::ChooseMenuItem("aboutmenu"));
  class aboutwindow& about = aboutwindow();
  EXPECT_TRUE(about.Visible());
  EXPECT_EQ(about.version->Text(), "Version: 2.0.3");
  EXPECT_EQ(about.Width(), 350);
  EXPECT_EQ(about.Height(), 331);

  rt_.processes.front = 0;
  rt_.events.clear();
  about.PushButton1->Push();
  EXPECT_FALSE(about.Visible());
  // The host comes to the front before the window hides.
  ASSERT_EQ(rt_.events.size(), 2u);
  EXPECT_EQ(rt_.events[0].kind, platform::RuntimeEvent::FrontProcessChanged);
  EXPECT_EQ(rt_.events[0].text, "8BIM");
  EXPECT_EQ(rt_.events[1].kind, platform::RuntimeEvent::WindowHidden);

  // Shown again: the same window, the same text, no second Open event.
  about.version->SetText("changed only here");
  ASSERT_TRUE(platform::ChooseMenuItem("aboutmenu"));
  EXPECT_EQ(&aboutwindow(), &about);
  EXPECT_TRUE(about.Visible());
  EXPECT_EQ(about.version->Text(), "changed only here");
}

// OK is the window's only button: Esc answers it, handing the front back as OK does.
TEST_F(ShellTest, EscClosesAbout) {
  ASSERT_TRUE(platform::ChooseMenuItem("aboutmenu"));
  class aboutwindow& about = aboutwindow();
  rt_.processes.front = 0;
  QWidget* top = platform::qt::WidgetOf(about);
  QTest::keyClick(top->focusWidget() ? top->focusWidget() : top, Qt::Key_Escape);
  EXPECT_FALSE(about.Visible());
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
}

TEST_F(ShellTest, PicturesAreTheProgramsOwnAndReadOnce) {
  struct Case {
    platform::PicturePtr (*get)();
    int number;
    int minWidth, minHeight;  // what the windows lay out for them
  };
  for (const Case& c : {Case{pictures::ff, 168, 8, 8},
                        {pictures::play, 169, 8, 8},
                        {pictures::stop, 170, 8, 8},
                        {pictures::rewind, 171, 8, 8},
                        {pictures::miniheaderover, 173, 57, 32},
                        {pictures::miniheader, 174, 57, 32},
                        {pictures::QDL, 175, 133, 58},
                        {pictures::banner, 176, 350, 100}}) {
    const int before = platform::PictureReads(c.number);
    platform::PicturePtr first = c.get();
    ASSERT_NE(first, nullptr) << c.number;
    EXPECT_GE(first->Width(), c.minWidth) << c.number;
    EXPECT_GE(first->Height(), c.minHeight) << c.number;
    EXPECT_EQ(c.get(), first) << c.number;
    EXPECT_EQ(platform::PictureReads(c.number) - before, 1) << c.number;
  }
  // A number the program has no picture for gives none, every time.
  EXPECT_EQ(platform::GetPicture(172), nullptr);
}

TEST_F(ShellTest, AboutAndTheNoticeShareOneBanner) {
  const int before = platform::PictureReads(176);
  aboutwindow().Show();
  webmessagewindow().Show();
  EXPECT_EQ(platform::PictureReads(176) - before, 1);
  EXPECT_EQ(aboutwindow().Canvas1->Backdrop(), webmessagewindow().Canvas1->Backdrop());
}

}  // namespace
