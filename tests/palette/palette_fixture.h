#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_bar.h"
#include "formats/action_recorder.h"
#include "palette/entry_points.h"
#include "palette/mainwindow.h"
#include "palette/miniwindow.h"
#include "platform/errors.h"
#include "platform/ftp_session.h"
#include "platform/test_services.h"
#include "platform/window.h"
#include "save/ftp_delivery.h"
#include "scripts/bridge.h"
#include "shell/startup.h"

namespace testing_palette {

// The format actions' recorder, which also writes the mini-palette buttons held while a script
// runs ("mkalpha [busy] <alphabutton>") and makes one script fail as the host's save can.
class PaletteRecorder : public testing_formats::ActionRecorder {
 public:
  std::string RunScript(const platform::ScriptRun& run) override {
    std::string answer = ActionRecorder::RunScript(run);
    if (const class miniwindow* mini = ExistingMiniWindow()) {
      for (const platform::BevelButton* b : {mini->newbutton, mini->alphabutton, mini->savebutton})
        if (b->Value()) log.back() += " <" + b->Name() + ">";
    }
    const scripts::ScriptInfo* info = scripts::FindByNumber(run.number);
    if (info && info->name == failing) throw platform::RuntimeError("The disk is full.");
    return answer;
  }
  std::string failing;  // the script that raises an error, by name
};

// A window that stands in for the title list of the Plinthwick part, found by its class name.
class TitleWindow : public platform::Window {
 public:
  TitleWindow() : Window("plinthwickwindow") {}
};

// The real palette on the test services: the image host in front, every setting 0, the entry
// points wired as start-up wires them except those of the later parts. Ticks are run by hand.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApp();
    palette::Entries() = {};
    shell::WireEntryPoints();
    UnwireLaterParts();
    rt_.processes.SwitchTo("8BIM");
    recorder_.log.clear();
  }
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
    palette::Entries() = {};
    ReleaseMenu();
    ResetApp();
  }

  static void UnwireLaterParts() {
    palette::EntryPoints& e = palette::Entries();
    e.saveProductionFile = nullptr;
    e.plinthwick = nullptr;
    e.showCaptureWindow = nullptr;
    e.showPhotoVideoWindow = nullptr;
    e.photoVideoQuickRun = nullptr;
    e.showAdvancedPreferences = nullptr;
    save::Ftp() = {};
    platform::SetFTPStatusFactory(nullptr);
  }

  class mainwindow& Palette() {
    class mainwindow& p = mainwindow();
    recorder_.SetPalette(&p);
    return p;
  }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) Palette().Timer1->Fire();
  }
  std::vector<std::string> TakeLog() {
    auto log = std::move(recorder_.log);
    recorder_.log.clear();
    return log;
  }

  platform::FakeRuntime rt_;
  PaletteRecorder recorder_;
};

using Log = std::vector<std::string>;

}  // namespace testing_palette
