#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Execution of the program's numbered scripts. Every run is delivered, synchronously, to the
// installed script engine (the image host, or a test's own engine).

namespace platform {

struct ScriptArg {
  bool isInteger = false;
  int32_t integer = 0;
  std::string text;
};

struct ScriptRun {
  int32_t number = 0;
  bool parameterised = false;  // started with RuntimeStartParamScript
  bool function = false;       // the caller wants the script's answer
  std::vector<ScriptArg> args;
};

// A file the coming scripts will open, with the scripts that will then run on the document it
// opens as, in order (a conversion, and the save that closes it).
struct ComingFile {
  ComingFile(std::string p, std::vector<ScriptRun> t = {})
      : path(std::move(p)), then(std::move(t)) {}
  std::string path;
  std::vector<ScriptRun> then;
};

class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;
  // Runs the script to its end; returns its answer ("" for a procedure). May raise RuntimeError.
  virtual std::string RunScript(const ScriptRun& run) = 0;
  // Told which files the coming scripts will open, the next one first, and what will be done
  // with each, so that the engine may start that work meanwhile; an empty list ends any work
  // ahead. A hint only: every script still runs when it comes, does and answers the same, and
  // observers do not see the hint.
  virtual void ReadAhead(const std::vector<ComingFile>& files) {}
  // The files of the documents open in the engine (those saved once), so that no production file
  // is written over a document someone is working on.
  virtual std::vector<std::string> OpenFiles() const { return {}; }
};

// Installs the engine that receives every run; nullptr removes it. Returns the previous one.
ScriptEngine* SetScriptEngine(ScriptEngine* engine);
ScriptEngine* CurrentScriptEngine();
// Passes the files the coming scripts will open to the installed engine (see
// ScriptEngine::ReadAhead).
void ScriptReadAhead(const std::vector<ComingFile>& files);
// The files of the documents open in the installed engine (see ScriptEngine::OpenFiles).
std::vector<std::string> ScriptOpenFiles();

// A finished run as observers see it: the answer, or the error the run raised.
struct ScriptRecord {
  ScriptRun run;
  std::string answer;
  bool failed = false;
  std::string error;
};
using ScriptObserver = std::function<void(const ScriptRecord&)>;
// Observers see every run in order; the returned id removes one again.
int AddScriptObserver(ScriptObserver observer);
void RemoveScriptObserver(int id);

int32_t RuntimeStartParamScript(int32_t number);
void RuntimeAddIntegerScriptParam(int32_t handle, int32_t value);
void RuntimeAddStringScriptParam(int32_t handle, const std::string& value);
void RuntimeCompleteParamScriptExecute(int32_t handle);
std::string RuntimeCompleteParamScriptFunction(int32_t handle);
void RuntimeScriptExecute(int32_t number);
std::string RuntimeScriptFunction(int32_t number);
// The runtime's yield point. Nothing pumps the event loop inside an operation, so it does nothing.
void RuntimeBackgroundTask();

}  // namespace platform
