// Steps for Photo-Video: folders of real picture files to convert (with invisible items and
// links among them), and a key that goes down while a folder run is under way.
#include <filesystem>
#include <fstream>
#include <memory>

#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "host/image_host.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace harness {

namespace {

namespace fs = std::filesystem;

int Number(const Token& t) {
  int v = 0;
  if (!IsInteger(t, &v)) throw StepError("not a whole number: " + t.text);
  return v;
}

uint8_t Level(const Token& t) {
  const int v = Number(t);
  if (v < 0 || v > 255) throw StepError("a colour level is 0 to 255: " + t.text);
  return static_cast<uint8_t>(v);
}

void MakeParent(const std::string& path) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
}

// Keys that go down once a script has run a number of times more, as a person presses a key
// while a folder run is under way.
struct KeysAfter {
  explicit KeysAfter(Scenario& s) : scenario(s) {
    observer = platform::AddScriptObserver([this](const platform::ScriptRecord& r) { Seen(r); });
  }
  ~KeysAfter() { platform::RemoveScriptObserver(observer); }

  void Seen(const platform::ScriptRecord& r) {
    const scripts::ScriptInfo* info = scripts::FindByNumber(r.run.number);
    if (!info || script.empty() || info->name != script || --runs > 0) return;
    script.clear();
    for (int code : keys) ProgramServices(scenario).keyboard.down.insert(code);
    scenario.Log("keys down: " + names);
  }

  Scenario& scenario;
  int observer = 0;
  std::string script;
  int runs = 0;
  std::vector<int> keys;
  std::string names;
};

}  // namespace

void RegisterPhotoVideoSteps() {
  // make-folder PATH: makes the folder and the folders around it
  Scenario::AddStep("make-folder", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: make-folder PATH");
    std::error_code ec;
    fs::create_directories(s.Path(a[0].text), ec);
    if (ec) throw StepError("cannot make " + a[0].text + ": " + ec.message());
  });
  // make-link PATH TARGET: a symbolic link at PATH to TARGET (as written: relative or not)
  Scenario::AddStep("make-link", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 2) throw StepError("usage: make-link PATH TARGET");
    const std::string path = s.Path(a[0].text);
    MakeParent(path);
    std::error_code ec;
    fs::create_symlink(s.Path(a[1].text), path, ec);
    if (ec) throw StepError("cannot link " + a[0].text + ": " + ec.message());
  });
  // photo PATH W H R G B: a picture file of W x H pixels in one colour, of the type its
  // extension names, written by an image host of its own (the program's host sees nothing)
  Scenario::AddStep("photo", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 6) throw StepError("usage: photo PATH W H R G B");
    const std::string path = s.Path(a[0].text);
    const int w = Number(a[1]), h = Number(a[2]);
    if (w < 1 || h < 1 || w > 20000 || h > 20000) throw StepError("a photo is 1 to 20000 wide");
    MakeParent(path);
    host::ImageHost maker;
    maker.SetLogSink([](const std::string&) {});
    host::Document& d = maker.NewDocument(w, h);
    d.layers[0].pixels =
        host::Raster(w, h, host::Pixel{Level(a[3]), Level(a[4]), Level(a[5]), 255});
    platform::ScriptRun save;
    save.number = scripts::FindByName("closewithsave")->number;
    save.parameterised = true;
    save.args.push_back({false, 0, path});
    maker.RunScript(save);
  });
  // hold-after SCRIPT N KEY...: the keys go down once SCRIPT has run N more times
  Scenario::AddStep("hold-after", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() < 3) throw StepError("usage: hold-after SCRIPT N KEY...");
    if (!scripts::FindByName(a[0].text)) throw StepError("no script is named " + a[0].text);
    KeysAfter& after = s.State<KeysAfter>();
    after.script = scripts::FindByName(a[0].text)->name;
    after.runs = Number(a[1]);
    after.keys.clear();
    after.names.clear();
    for (size_t i = 2; i < a.size(); ++i) {
      after.keys.push_back(KeyCodeNamed(a[i].text));
      after.names += (i > 2 ? " " : "") + a[i].text;
    }
  });
}

}  // namespace harness
