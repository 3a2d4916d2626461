/*
 * Runs numbered scripts through the runtime and offers them both as ordinary functions and as rows
 * of a searchable table. One definition list, scripts/script_table.def, is expanded three times:
 * into adapters with one common signature, into the table rows that point at those adapters, and
 * into the global functions. An adapter calls the global function of the same name, which calls
 * RunScript, so a run started from the table and a direct call take the same path.
 */
#include "scripts/bridge.h"

#include "platform/errors.h"
#include "platform/script_runtime.h"
#include "platform/text.h"

namespace scripts {

std::string RunScript(int32_t number, Kind kind, const ScriptParams& params) {
  // A nil list is an error, while an empty one is a valid run without parameters.
  if (params.IsNil()) throw platform::NilObjectException();
  const int last = params.Ubound();
  // Ubound is the last index, not the count: -1 for an empty list, 1 for two parameters.
  if (last < 0) {
    if (kind == Kind::Query) return platform::RuntimeScriptFunction(number);
    platform::RuntimeScriptExecute(number);
    return {};
  }
  // The handle ties the parameters to this run, so they are added in list order between the start
  // and the completing call.
  const int32_t handle = platform::RuntimeStartParamScript(number);
  for (int i = 0; i <= last; ++i) {
    const platform::Variant& v = params[i];
    if (platform::VarType(v) == platform::Variant::kInteger)
      platform::RuntimeAddIntegerScriptParam(handle, platform::VariantToInt32(v));
    else
      platform::RuntimeAddStringScriptParam(handle, platform::VariantToString(v));
    platform::RuntimeBackgroundTask();
  }
  if (kind == Kind::Query) return platform::RuntimeCompleteParamScriptFunction(handle);
  platform::RuntimeCompleteParamScriptExecute(handle);
  return {};
}

platform::ScriptRun RunOf(int32_t number, Kind kind, const ScriptParams& params) {
  platform::ScriptRun run;
  run.number = number;
  run.function = kind == Kind::Query;
  // Unlike RunScript, a nil list does not throw here; it gives a run with only its number and kind
  // set.
  if (params.IsNil()) return run;
  run.parameterised = params.Ubound() >= 0;
  for (int i = 0; i <= params.Ubound(); ++i) {
    const platform::Variant& v = params[i];
    platform::ScriptArg a;
    if (platform::VarType(v) == platform::Variant::kInteger) {
      a.isInteger = true;
      a.integer = platform::VariantToInt32(v);
    } else {
      a.text = platform::VariantToString(v);
    }
    run.args.push_back(std::move(a));
  }
  return run;
}

namespace {
// The adapter returns an empty string for a procedure, so both kinds fit the one function pointer
// type in ScriptInfo.
#define VXM_PROC(name, number)                    \
  std::string run_##name(const ScriptParams& p) { \
    ::name(p);                                    \
    return {};                                    \
  }
#define VXM_QUERY(name, number)                   \
  std::string run_##name(const ScriptParams& p) { \
    return ::name(p);                             \
  }
#include "scripts/script_table.def"
#undef VXM_PROC
#undef VXM_QUERY
}  // namespace

const std::vector<ScriptInfo>& Table() {
  // Built once, on the first call, and never changed, so the pointers that the two lookups return
  // stay valid.
  static const std::vector<ScriptInfo> table = {
#define VXM_PROC(name, number) {#name, number, Kind::Procedure, &run_##name},
#define VXM_QUERY(name, number) {#name, number, Kind::Query, &run_##name},
#include "scripts/script_table.def"
#undef VXM_PROC
#undef VXM_QUERY
  };
  return table;
}

const ScriptInfo* FindByName(const std::string& name) {
  for (const ScriptInfo& s : Table())
    if (platform::StrEq(s.name, name)) return &s;
  return nullptr;
}

const ScriptInfo* FindByNumber(int32_t number) {
  for (const ScriptInfo& s : Table())
    if (s.number == number) return &s;
  return nullptr;
}

}  // namespace scripts

#define VXM_PROC(name, number)                                    \
  void name(const ScriptParams& params) {                         \
    scripts::RunScript(number, scripts::Kind::Procedure, params); \
  }
#define VXM_QUERY(name, number)                                      \
  std::string name(const ScriptParams& params) {                     \
    return scripts::RunScript(number, scripts::Kind::Query, params); \
  }
#include "scripts/script_table.def"
#undef VXM_PROC
#undef VXM_QUERY
