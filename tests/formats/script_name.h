#pragma once
#include <string>

#include "app/video_formats.h"
#include "platform/script_runtime.h"

namespace testing_formats {

// The bridge name of the script a wrapper runs ("" for none), found by running it once against
// an engine that only notes the script's number.
inline std::string ScriptName(ScriptProc proc) {
  if (!proc) return "";
  struct Noting : platform::ScriptEngine {
    int32_t number = 0;
    std::string RunScript(const platform::ScriptRun& run) override {
      number = run.number;
      return {};
    }
  } engine;
  platform::ScriptEngine* previous = platform::SetScriptEngine(&engine);
  proc({});
  platform::SetScriptEngine(previous);
  const scripts::ScriptInfo* info = scripts::FindByNumber(engine.number);
  return info ? info->name : "?" + std::to_string(engine.number);
}

}  // namespace testing_formats
