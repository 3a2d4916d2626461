#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "formats/action_recorder.h"
#include "platform/menus.h"
#include "platform/qt_access.h"
#include "platform/test_services.h"
#include "platform/window.h"
#include "titles/plinthwickwindow.h"

namespace testing_titles {

// Records the scripts; `onScript` may act while a script runs (hold Esc after a save, fail).
class Recorder : public testing_formats::ActionRecorder {
 public:
  std::string RunScript(const platform::ScriptRun& run) override {
    const std::string answer = ActionRecorder::RunScript(run);
    if (onScript) onScript(log.back());
    return answer;
  }
  std::function<void(const std::string& line)> onScript;
  std::vector<std::string> Saves() const {
    std::vector<std::string> out;
    for (const std::string& line : log)
      if (line.starts_with("Save")) out.push_back(line);
    return out;
  }
};

// The title list on the test services: every setting 0, the document globals empty, the menu
// bar installed, a temporary folder; the recorder answers the host's queries.
class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ResetApp();
    VXMModule::ClearDocumentGlobals();
    platform::SetAppMenuBar(&TheMenu());
  }
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
    platform::SetAppMenuBar(nullptr);
    ReleaseMenu();
    ResetApp();
  }
  std::string Folder() const { return tmp_.path().toStdString() + "/"; }
  // The window as the launcher would leave it for a 1920 x 1080 template in the folder.
  class plinthwickwindow& Window() {
    VXMModule::docwidth = "1920.0", VXMModule::docheight = "1080.0", VXMModule::docpar = "1.0";
    VXMModule::docname = "Promo.psd";
    VXMModule::docloc = Folder();
    class plinthwickwindow& w = plinthwickwindow();
    BringForward(w);
    return w;
  }
  // The window in front, as the user's click would make it.
  static void BringForward(platform::Window& w) {
    w.Show();
    platform::qt::WidgetOf(w)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(platform::qt::WidgetOf(w)));
    // A window hidden while active may still count as active: the application is told now.
    if (platform::FrontWindow() != &w) QApplication::setActiveWindow(platform::qt::WidgetOf(w));
    ASSERT_EQ(platform::FrontWindow(), &w);
  }
  std::vector<std::string> RowTexts(const class plinthwickwindow& w) const {
    std::vector<std::string> out;
    for (const TitleRow& r : w.Rows()) {
      std::string line;
      for (const std::string& v : r) line += (line.empty() ? "" : "|") + v;
      out.push_back(line);
    }
    return out;
  }

  QTemporaryDir tmp_;
  platform::FakeRuntime rt_;
  Recorder rec_;
};

}  // namespace testing_titles
