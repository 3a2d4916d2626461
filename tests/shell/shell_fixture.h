#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/build_info.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "shell/app_events.h"
#include "shell/startup.h"

// Answers each query by its script number ("" for the others) and records every run.
class AnsweringEngine : public platform::ScriptEngine {
 public:
  std::string RunScript(const platform::ScriptRun& run) override {
    runs.push_back(run.number);
    auto it = answers.find(run.number);
    return it == answers.end() ? std::string() : it->second;
  }
  std::map<int, std::string> answers{{177, "8.0"}};  // scriptingchk: a recent image host
  std::vector<int> runs;
};

// The program prepared as start-up leaves it before the event loop: the test services in place
// of the desktop, a fresh configuration folder, an engine answering the queries, the build
// settings of a release with no update server. Everything is put back afterwards.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", config_.path().toUtf8().constData(), 1);
    savedBuild_ = Build();
    Build().UpdateServer.clear();
    Build().WebSite.clear();
    Build().NonReleaseVersion = 0;
    previousEngine_ = platform::SetScriptEngine(&engine_);
    shell::PrepareStart();
  }
  void TearDown() override {
    shell::ReleaseAll();
    platform::SetScriptEngine(previousEngine_);
    Build() = savedBuild_;
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  platform::FakeRuntime rt_;
  AnsweringEngine engine_;
  QTemporaryDir config_;
  std::optional<std::string> savedConfig_;
  BuildInfo savedBuild_;
  platform::ScriptEngine* previousEngine_ = nullptr;
};
