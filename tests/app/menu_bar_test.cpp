#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QWidget>
#include <set>

#include "app/cmy_edit_field.h"
#include "app/menu_bar.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/qt_access.h"
#include "platform/window.h"
#include "shell/shell_fixture.h"

namespace {

std::set<std::string> EnabledEntries() {
  platform::UpdateMenus();
  std::set<std::string> out;
  for (const auto& heading : platform::AppMenuBar()->Children())
    for (const auto& entry : heading->Children())
      if (!entry->IsSeparator() && entry->Enabled()) out.insert(entry->Name());
  return out;
}

void BringForward(platform::Window& w) {
  w.Show();
  platform::qt::WidgetOf(w)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(platform::qt::WidgetOf(w)));
}

// A window that answers some entries, as the title and capture windows do.
class AnsweringWindow : public platform::Window {
 public:
  explicit AnsweringWindow(std::vector<std::string> entries)
      : platform::Window("answeringwindow"), entries_(std::move(entries)) {}
  void Event_EnableMenuItems() override {
    for (const auto& e : entries_) platform::AppMenuBar()->Find(e)->SetEnabled(true);
  }
  std::vector<std::string> chosen;

 protected:
  void Layout() override { SetMenuBar(platform::AppMenuBar()); }
  void AddMenuHandlers() override {
    for (const auto& e : entries_)
      AddMenuHandler(e, [this, e] {
        chosen.push_back(e);
        return false;
      });
  }

 private:
  std::vector<std::string> entries_;
};

// A window with two select-all fields and a button, as the row editor places them.
class FieldsWindow : public platform::Window {
 public:
  FieldsWindow() : platform::Window("fieldswindow") {}
  CmyEditField* one = nullptr;
  CmyEditField* two = nullptr;
  platform::PushButton* button = nullptr;

 protected:
  void Layout() override { SetMenuBar(platform::AppMenuBar()); }
  void CreateControls() override {
    one = &Add<CmyEditField>("EditField1", platform::Rect{10, 10, 200, 22}, "abc");
    two = &Add<CmyEditField>("EditField2", platform::Rect{10, 40, 200, 22}, "");
    button = &Add<platform::PushButton>("PushButton1", platform::Rect{10, 70, 80, 20}, "OK");
    for (CmyEditField* f : {one, two})
      f->AddMenuHandler("EditSelectAll", [f] { return f->_EditSelectAll_Action(); });
  }
};

TEST_F(ShellTest, MenuBarIsBuiltOnceWithItsEntriesFoundByName) {
  EXPECT_EQ(&TheMenu(), &TheMenu());
  EXPECT_EQ(platform::AppMenuBar(), &TheMenu());

  std::vector<std::string> headings;
  int entries = 0;
  for (const auto& h : TheMenu().Children()) {
    headings.push_back(h->Text());
    entries += 1 + h->Count();
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"File", "Edit", "Zorvane", "Window"}));
  EXPECT_EQ(entries, 27);

  struct Case {
    const char* name;
    const char* text;
    const char* keys;  // as the desktop takes them
    platform::MenuItem::Kind kind;
  };
  using K = platform::MenuItem::Kind;
  for (const Case& c : {Case{"FileOpen", "Replace", "Ctrl+O", K::Item},
                        {"FileAdd", "Append", "Ctrl+Alt+O", K::Item},
                        {"FileQuit", "Quit", "Ctrl+Q", K::Quit},
                        {"EditClear", "Clear", "", K::Item},
                        {"VideoSetteingsMenu", "Video Settings", "", K::Item},
                        {"windowMainWindow", "Main Window", "Ctrl+1", K::Item},
                        {"aboutmenu", "About Vexmoor", "", K::AppleMenu}}) {
    platform::MenuItem* item = TheMenu().Find(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->Text(), c.text);
    EXPECT_EQ(platform::qt::ActionOf(*item)->shortcut(), QKeySequence(c.keys)) << c.name;
    EXPECT_EQ(item->GetKind(), c.kind) << c.name;
    EXPECT_EQ(item->AutoEnable(), c.kind == K::Quit) << c.name;
  }
  // Quit follows Save with no separator; About is the Window menu's last entry.
  const auto& file = TheMenu().Child("UntitledMenu3")->Children();
  EXPECT_EQ(file[file.size() - 2]->Name(), "FileSave");
  EXPECT_EQ(TheMenu().Child("MenuWindow")->Children().back()->Name(), "aboutmenu");
  EXPECT_NE(appmenu::aboutmenu(), nullptr);
}

TEST_F(ShellTest, EachWindowEnablesOnlyWhatItAnswers) {
  // No window of this program in front: the application's two entries and Quit.
  EXPECT_EQ(EnabledEntries(), (std::set<std::string>{"windowMainWindow", "aboutmenu", "FileQuit"}));

  // A window that answers the capture commands, in front.
  auto* capture = &platform::MakeWindow<AnsweringWindow>(std::vector<std::string>{
      "VideoSetteingsMenu", "ResetVideoDevices", "VideoDeckControl", "VideoGrabMenu", "FileClose"});
  BringForward(*capture);
  EXPECT_EQ(EnabledEntries(),
            (std::set<std::string>{"windowMainWindow", "aboutmenu", "FileQuit",
                                   "VideoSetteingsMenu", "ResetVideoDevices", "VideoDeckControl",
                                   "VideoGrabMenu", "FileClose"}));
  EXPECT_TRUE(platform::ChooseMenuItem("FileClose"));
  EXPECT_FALSE(platform::ChooseMenuItem("FileOpen"));  // disabled: nobody answers it
  EXPECT_EQ(capture->chosen, std::vector<std::string>{"FileClose"});
}

TEST_F(ShellTest, SelectAllFollowsTheFocusedField) {
  auto* w = &platform::MakeWindow<FieldsWindow>();
  w->button->SetFocus();  // the window opens with the focus on its button
  BringForward(*w);
  EXPECT_FALSE(w->one->HasFocus);  // never had the focus
  EXPECT_EQ(EnabledEntries().count("EditSelectAll"), 0u);

  w->one->SetFocus();
  EXPECT_TRUE(w->one->HasFocus);
  EXPECT_EQ(EnabledEntries().count("EditSelectAll"), 1u);
  ASSERT_TRUE(platform::ChooseMenuItem("EditSelectAll"));
  EXPECT_EQ(w->one->SelStart(), 0);
  EXPECT_EQ(w->one->SelLength(), 3);

  w->two->SetFocus();  // an empty field: a selection of nothing at 0
  EXPECT_FALSE(w->one->HasFocus);
  ASSERT_TRUE(platform::ChooseMenuItem("EditSelectAll"));
  EXPECT_EQ(w->two->SelStart(), 0);
  EXPECT_EQ(w->two->SelLength(), 0);

  w->button->SetFocus();  // the focus has left both fields
  EXPECT_EQ(EnabledEntries().count("EditSelectAll"), 0u);
  // Undo, Cut, Copy, Paste and Clear are never enabled by the program.
  for (const char* e : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
    EXPECT_EQ(EnabledEntries().count(e), 0u) << e;
}

TEST_F(ShellTest, ShortcutsChooseTheirEntries) {
  auto* w = &platform::MakeWindow<AnsweringWindow>(std::vector<std::string>{"FileOpen", "FileAdd"});
  BringForward(*w);
  QTest::keyClick(platform::qt::WidgetOf(*w), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(platform::qt::WidgetOf(*w), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(w->chosen, (std::vector<std::string>{"FileAdd", "FileOpen"}));

  // Command-1 is the application's own: Main Window, which hands the front to the host.
  rt_.processes.front = 0;
  QTest::keyClick(platform::qt::WidgetOf(*w), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(rt_.processes.Front(), "8BIM");
}

TEST_F(ShellTest, QuitClosesEveryWindowAndEndsThere) {
  auto* w = &platform::MakeWindow<AnsweringWindow>(std::vector<std::string>{});
  w->Show();
  ASSERT_TRUE(platform::ChooseMenuItem("FileQuit"));
  EXPECT_TRUE(platform::Quitting());
  EXPECT_TRUE(platform::AllWindows().empty());
  // A second quit command while quitting does nothing.
  platform::Quit();
  EXPECT_TRUE(platform::AllWindows().empty());
}

}  // namespace
