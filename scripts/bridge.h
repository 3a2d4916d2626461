#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/script_runtime.h"
#include "platform/variant.h"

// The script bridge: one wrapper per numbered script, named as the script. Procedures return
// nothing, queries return the script's answer unchanged.

using ScriptParams = platform::ScriptParams;

#define VXM_PROC(name, number) void name(const ScriptParams& params);
#define VXM_QUERY(name, number) std::string name(const ScriptParams& params);
#include "scripts/script_table.def"
#undef VXM_PROC
#undef VXM_QUERY

namespace scripts {

enum class Kind { Procedure, Query };

struct ScriptInfo {
  const char* name;
  int32_t number;
  Kind kind;
  // Runs the script through its wrapper; a procedure answers "".
  std::string (*run)(const ScriptParams& params);
};

// The common run procedure every wrapper goes through.
std::string RunScript(int32_t number, Kind kind, const ScriptParams& params);

// The run that RunScript would deliver, without running it: to tell the engine what is coming
// (platform::ScriptReadAhead).
platform::ScriptRun RunOf(int32_t number, Kind kind, const ScriptParams& params);

// All scripts, in order of their numbers.
const std::vector<ScriptInfo>& Table();
const ScriptInfo* FindByName(const std::string& name);  // letter case ignored
const ScriptInfo* FindByNumber(int32_t number);

}  // namespace scripts
