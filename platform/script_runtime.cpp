/*
 * Passes numbered scripts to the installed engine and reports each outcome to the observers. A
 * script with arguments is built up in gPending under a handle: start it, add the arguments, then
 * complete it. A plain script skips that store and is delivered at once. Both ways meet in
 * Deliver.
 */
#include "platform/script_runtime.h"

#include <map>

#include "platform/errors.h"
#include "platform/observers.h"

namespace platform {

namespace {

ScriptEngine* gEngine = nullptr;
std::map<int32_t, ScriptRun> gPending;
int32_t gNextHandle = 1;
ObserverList<const ScriptRecord&> gObservers;

// Looks the handle up with find, since operator[] would quietly create an empty run for an unknown
// one.
ScriptRun& PendingRun(int32_t handle) {
  auto it = gPending.find(handle);
  if (it == gPending.end()) throw RuntimeError("Unknown script run handle");
  return it->second;
}

std::string Deliver(const ScriptRun& run) {
  ScriptRecord record;
  record.run = run;
  try {
    // Raised inside the try, so that observers also see a run that found no engine.
    if (!gEngine) throw RuntimeError("The image host is not running.");
    record.answer = gEngine->RunScript(run);
  } catch (const std::exception& e) {
    record.failed = true;
    record.error = e.what();
    gObservers.Notify(record);
    // The bare throw passes on the original exception with its type, after the observers have been
    // told.
    throw;
  }
  gObservers.Notify(record);
  return record.answer;
}

std::string Complete(int32_t handle, bool function) {
  // Taken out before the run, so the handle is spent even when the script fails, and scripts
  // started meanwhile may change the map.
  auto node = gPending.extract(handle);
  if (node.empty()) throw RuntimeError("Unknown script run handle");
  node.mapped().function = function;
  return Deliver(node.mapped());
}

std::string RunPlain(int32_t number, bool function) {
  ScriptRun run;
  run.number = number;
  run.function = function;
  return Deliver(run);
}

}  // namespace

ScriptEngine* SetScriptEngine(ScriptEngine* engine) {
  ScriptEngine* old = gEngine;
  gEngine = engine;
  return old;
}

ScriptEngine* CurrentScriptEngine() {
  return gEngine;
}

void ScriptReadAhead(const std::vector<ComingFile>& files) {
  if (gEngine) gEngine->ReadAhead(files);
}

std::vector<std::string> ScriptOpenFiles() {
  return gEngine ? gEngine->OpenFiles() : std::vector<std::string>{};
}

int AddScriptObserver(ScriptObserver observer) {
  return gObservers.Add(std::move(observer));
}

void RemoveScriptObserver(int id) {
  gObservers.Remove(id);
}

int32_t RuntimeStartParamScript(int32_t number) {
  int32_t handle = gNextHandle++;
  ScriptRun run;
  run.number = number;
  run.parameterised = true;
  gPending[handle] = std::move(run);
  return handle;
}

void RuntimeAddIntegerScriptParam(int32_t handle, int32_t value) {
  ScriptArg a;
  a.isInteger = true;
  a.integer = value;
  // Arguments carry no names: the order of the Add calls is the order the engine sees.
  PendingRun(handle).args.push_back(std::move(a));
}

void RuntimeAddStringScriptParam(int32_t handle, const std::string& value) {
  ScriptArg a;
  a.text = value;
  PendingRun(handle).args.push_back(std::move(a));
}

void RuntimeCompleteParamScriptExecute(int32_t handle) {
  // The answer is dropped here, but the observers' record still holds it.
  Complete(handle, false);
}
std::string RuntimeCompleteParamScriptFunction(int32_t handle) {
  return Complete(handle, true);
}
void RuntimeScriptExecute(int32_t number) {
  RunPlain(number, false);
}
std::string RuntimeScriptFunction(int32_t number) {
  return RunPlain(number, true);
}
void RuntimeBackgroundTask() {}

}  // namespace platform
