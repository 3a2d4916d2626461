#pragma once
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace testing_photovideo {

// Writes what the Photo-Video runs ask of the host, one line per script, with paths inside the
// temporary folder written from it ("opendoc src/a.jpg"). Queries are answered from `documents`
// (chkopndoc), `unopenable` (opendoc answers "0") and `unsavable` (the save raises, as the
// host's does for a name it cannot write). `onScript` runs after each script, to press a key.
class RunsRecorder : public platform::ScriptEngine {
 public:
  explicit RunsRecorder(std::string root) : root_(std::move(root)) {
    previous_ = platform::SetScriptEngine(this);
  }
  ~RunsRecorder() override { platform::SetScriptEngine(previous_); }

  std::string RunScript(const platform::ScriptRun& run) override {
    const std::string name = scripts::FindByNumber(run.number)->name;
    log.push_back(Line(run));
    std::string answer;
    if (name == "chkopndoc") answer = std::to_string(documents);
    const std::string path = run.args.empty() ? "" : Short(run.args[0].text);
    if (name == "opendoc" && run.function) answer = unopenable.count(path) ? "0" : "1";
    if (onScript) onScript(name);
    if ((name == "closewithsave" || name == "closewithsavealpha") && unsavable.count(path))
      throw platform::RuntimeError("\"" + path + "\" could not be written.");
    return answer;
  }

  // Kept apart from the scripts: one line a hint, "ahead src/c.jpg src/b.jpg", and for each
  // file the scripts it said would follow its opening, as the log writes them.
  void ReadAhead(const std::vector<platform::ComingFile>& files) override {
    std::string line = "ahead";
    for (const platform::ComingFile& f : files) {
      line += " " + Short(f.path);
      std::vector<std::string>& then = told[Short(f.path)];
      then.clear();
      for (const platform::ScriptRun& run : f.then) then.push_back(Line(run));
    }
    ahead.push_back(line);
  }

  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::vector<std::string> ahead;                        // the files the runs said come next
  std::map<std::string, std::vector<std::string>> told;  // what was last said of each
  int documents = 0;
  std::set<std::string> unopenable;  // paths as the log writes them
  std::set<std::string> unsavable;
  std::function<void(const std::string& script)> onScript;

 private:
  std::string Line(const platform::ScriptRun& run) const {
    std::string line = scripts::FindByNumber(run.number)->name;
    for (size_t i = 0; i < run.args.size(); ++i) {
      const platform::ScriptArg& a = run.args[i];
      line += i ? "," : " ";
      line += a.isInteger ? "#" + std::to_string(a.integer) : Short(a.text);
    }
    return line;
  }
  std::string Short(const std::string& text) const {
    const std::string prefix = root_ + "/";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
  }

  std::string root_;
  platform::ScriptEngine* previous_ = nullptr;
};

// A small tree of files in a temporary folder: "dir/", "file", "link -> target".
class Tree {
 public:
  Tree() { root_ = tmp_.path().toStdString(); }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

  void Make(std::initializer_list<std::string> entries) {
    namespace fs = std::filesystem;
    for (const std::string& e : entries) {
      const size_t arrow = e.find(" -> ");
      if (arrow != std::string::npos) {
        fs::create_symlink(e.substr(arrow + 4), Path(e.substr(0, arrow)));
      } else if (e.back() == '/') {
        fs::create_directories(Path(e));
      } else {
        fs::create_directories(fs::path(Path(e)).parent_path());
        std::ofstream(Path(e)) << "x";
      }
    }
  }

 private:
  QTemporaryDir tmp_;
  std::string root_;
};

}  // namespace testing_photovideo
