#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/script_runtime.h"
#include "platform/window.h"
#include "scripts/bridge.h"

namespace testing_formats {

// One log, in order, of what a format action does: the scripts it runs (with the palette's
// colour at that moment and the parameters), the messages it shows (with the colour), and the
// front-process switches. Queries are answered from `answers`, by script name.
class ActionRecorder : public platform::ScriptEngine {
 public:
  explicit ActionRecorder(platform::Window* palette = nullptr) : palette_(palette) {
    previous_ = platform::SetScriptEngine(this);
    observer_ = platform::AddRuntimeObserver([this](const platform::RuntimeEvent& e) {
      if (e.kind == platform::RuntimeEvent::FrontProcessChanged) log.push_back("front " + e.text);
    });
  }
  ~ActionRecorder() override {
    platform::RemoveRuntimeObserver(observer_);
    platform::SetScriptEngine(previous_);
  }

  void SetPalette(platform::Window* palette) { palette_ = palette; }

  std::string RunScript(const platform::ScriptRun& run) override {
    const scripts::ScriptInfo* info = scripts::FindByNumber(run.number);
    const std::string name = info ? info->name : std::to_string(run.number);
    std::string line = name + Colour();
    for (size_t i = 0; i < run.args.size(); ++i) {
      line += i ? "," : " ";
      line += run.args[i].isInteger ? std::to_string(run.args[i].integer) : run.args[i].text;
    }
    log.push_back(line);
    auto it = answers.find(name);
    return it == answers.end() ? std::string() : it->second;
  }

  // What a message box shows, as the log writes it; call it from the message service.
  void Message(const std::string& text) { log.push_back("message" + Colour() + " " + text); }

  // " [busy]", " [grey]" or the colour, as the palette shows it now.
  std::string Colour() const {
    if (!palette_) return "";
    const platform::Color c = palette_->BackColor();
    if (c.r == 203 && c.g == 70 && c.b == 70) return " [busy]";
    if (c.r == 203 && c.g == 203 && c.b == 203) return " [grey]";
    return " [" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
  }

  std::vector<std::string> log;
  std::map<std::string, std::string> answers;

 private:
  platform::Window* palette_;
  platform::ScriptEngine* previous_ = nullptr;
  int observer_ = 0;
};

}  // namespace testing_formats
