#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/vxm_module.h"
#include "formats/action_recorder.h"
#include "platform/test_services.h"

namespace testing_save {

using Log = std::vector<std::string>;

// The production save against a recording engine: one log of the scripts run (name and
// parameters) and the messages shown ("message TEXT"), a temporary folder, and the globals of a
// 720 x 540 square-pixel document of three channels named promo.psd.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ResetApp();
    Globals("720.0", "540.0", "1.0", "3");
    VXMModule::docname = "promo.psd";
    rt_.messages.onShow = [this](const platform::MessageBoxRequest& m) {
      recorder_.Message(m.text);
    };
  }
  void TearDown() override {
    VXMModule::ClearDocumentGlobals();
    ResetApp();
  }

  static void Globals(const std::string& w, const std::string& h, const std::string& par,
                      const std::string& channels) {
    VXMModule::docwidth = w;
    VXMModule::docheight = h;
    VXMModule::docpar = par;
    VXMModule::docchannels = channels;
  }
  // The temporary folder, ending with "/", and a file in it.
  std::string Folder() const { return tmp_.path().toStdString() + "/"; }
  std::string InFolder(const std::string& name) const { return Folder() + name; }
  void Touch(const std::string& name) const { std::ofstream(InFolder(name)) << "old"; }
  // The log with the temporary folder written as "F/".
  Log TakeLog() {
    Log log = std::move(recorder_.log);
    recorder_.log.clear();
    for (std::string& line : log)
      for (size_t at; (at = line.find(Folder())) != std::string::npos;)
        line.replace(at, Folder().size(), "F/");
    return log;
  }

  platform::FakeRuntime rt_;
  testing_formats::ActionRecorder recorder_;
  QTemporaryDir tmp_;
};

}  // namespace testing_save
