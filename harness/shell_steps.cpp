// Steps that run the program itself: settings and the preferences file, start-up, menus, the
// front process, message boxes, file dialogs, windows and quitting. The runtime's desktop
// services are replaced by the test services for the whole run, and everything a person would
// notice is logged.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/app.h"
#include "app/build_info.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "host/image_host.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/menus.h"
#include "platform/runtime.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scripts/bridge.h"
#include "shell/startup.h"

namespace harness {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

namespace {

const char* kPrefsFolder = "Vexmoor PRO";
const char* kPrefsFile = "Vexmoor PRO 2.0 User Prefs";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The settings of the application object, by name (letter case ignored).
const AppSetting& FindSetting(const std::string& name) {
  for (const AppSetting& s : AppSettings())
    if (platform::StrEq(s.name, name)) return s;
  throw StepError("no setting is named " + name);
}

// The program as one run of a scenario sees it.
struct Shell {
  explicit Shell(Scenario& s) : scenario(s) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
    const std::string config = s.TempDir() + "/config";
    QDir().mkpath(QString::fromStdString(config));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    prefsPath = config + "/" + kPrefsFolder + "/" + kPrefsFile;
    savedBuild = Build();
    events = platform::AddRuntimeObserver([this](const platform::RuntimeEvent& e) { Log(e); });
    rt->modals.onAnswer = [this](platform::Window& w, const std::string& button) {
      scenario.Log("prompt " + w.ClassName() + " -> " + Quoted(button));
    };
    writes = platform::AddFileWriteObserver([this](const std::string& path) {
      if (path == prefsPath) scenario.Log("preferences written: " + Hex(ReadFile(path)));
    });
  }

  ~Shell() {
    platform::SetQuitConfirmation({});
    if (started && !ended) shell::ReleaseAll();
    platform::RemoveFileWriteObserver(writes);
    platform::RemoveRuntimeObserver(events);
    rt.reset();
    Build() = savedBuild;
    if (savedConfig)
      setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  void Log(const platform::RuntimeEvent& e) {
    using K = platform::RuntimeEvent;
    switch (e.kind) {
      case K::MessageShown:
        scenario.Log("message " + Quoted(e.text) + " -> " + Quoted(e.detail));
        break;
      case K::FrontProcessChanged:
        scenario.Log("front process: " +
                     (e.text.empty() ? std::string("another program") : e.text));
        break;
      case K::WindowShown:
        scenario.Log("window shown: " + e.text);
        break;
      case K::WindowHidden:
        scenario.Log("window hidden: " + e.text);
        break;
      case K::Beep:
        scenario.Log("beep");
        break;
      case K::AddressOpened:
        scenario.Log("address opened: " + e.text);
        break;
      case K::FileDialogShown:
        scenario.Log("file dialog " + Quoted(e.text) + " -> " + Quoted(e.detail));
        break;
      case K::ColorPickerShown:
        scenario.Log("colour picker " + Quoted(e.text) + " -> " + Quoted(e.detail));
        break;
    }
  }

  // After a step: a program that has quit ends as the event loop would end it.
  void AfterStep() {
    if (started && !ended && platform::Quitting()) {
      shell::ReleaseAll();
      ended = true;
      scenario.Log("program ended");
    }
  }

  Scenario& scenario;
  std::unique_ptr<platform::FakeRuntime> rt = std::make_unique<platform::FakeRuntime>();
  std::string prefsPath;
  std::optional<std::string> savedConfig;
  BuildInfo savedBuild;
  int events = 0;
  int writes = 0;
  bool started = false;
  bool ended = false;
};

Shell& Program(Scenario& s) {
  return s.State<Shell>();
}

}  // namespace

platform::FakeRuntime& ProgramServices(Scenario& s) {
  return *Program(s).rt;
}

namespace {

void Need(const std::vector<Token>& a, size_t n, const char* usage) {
  if (a.size() != n) throw StepError(std::string("usage: ") + usage);
}

platform::Window& FindWindow(const std::string& name) {
  for (platform::Window* w : platform::AllWindows())
    if (platform::StrEq(w->ClassName(), name)) return *w;
  throw StepError("no window " + name + " is open");
}

void AddShellStep(const std::string& name, Step step) {
  Scenario::AddStep(name, [step](Scenario& s, const std::vector<Token>& a) {
    Shell& shell = Program(s);
    step(s, a);
    shell.AfterStep();
  });
}

}  // namespace

void RegisterShellSteps() {
  // set SETTING VALUE: a setting of the application object
  AddShellStep("set", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 2, "set SETTING VALUE");
    const AppSetting& setting = FindSetting(a[0].text);
    App& app = TheApp();
    int v = 0;
    if (setting.text) {
      app.*setting.text = a[1].quoted ? a[1].text : s.Path(a[1].text);
    } else if (setting.flag) {
      app.*setting.flag = platform::StrEq(a[1].text, "true") || a[1].text == "1";
    } else {
      if (!IsInteger(a[1], &v)) throw StepError(std::string(setting.name) + " takes a number");
      app.*setting.integer = v;
    }
  });
  // get SETTING: logs a setting's value
  AddShellStep("get", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 1, "get SETTING");
    const AppSetting& setting = FindSetting(a[0].text);
    const App& app = TheApp();
    std::string value = setting.text   ? Quoted(app.*setting.text)
                        : setting.flag ? std::string(app.*setting.flag ? "true" : "false")
                                       : platform::FormatInt(app.*setting.integer);
    s.Log(std::string("setting ") + setting.name + " = " + value);
  });
  // build KEY VALUE: update-server, web-site, support-address or non-release, as if the build
  // had set them
  AddShellStep("build", [](Scenario&, const std::vector<Token>& a) {
    Need(a, 2, "build update-server|web-site|support-address|non-release VALUE");
    int v = 0;
    if (a[0].text == "update-server")
      Build().UpdateServer = a[1].text;
    else if (a[0].text == "web-site")
      Build().WebSite = a[1].text;
    else if (a[0].text == "support-address")
      Build().SupportAddress = a[1].text;
    else if (a[0].text == "non-release" && IsInteger(a[1], &v))
      Build().NonReleaseVersion = v;
    else
      throw StepError(
          "build knows update-server, web-site, support-address and non-release (a number)");
  });
  // prefs-file HEX... | prefs-file none: places (or removes) the user preferences file
  AddShellStep("prefs-file", [](Scenario& s, const std::vector<Token>& a) {
    Shell& shell = Program(s);
    if (a.size() == 1 && a[0].text == "none") {
      std::remove(shell.prefsPath.c_str());
      return;
    }
    std::string hex;
    for (const Token& t : a)
      for (char c : t.text)
        if (c != ' ') hex += c;
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw StepError("prefs-file takes hexadecimal bytes");
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    QDir().mkpath(QString::fromStdString(s.TempDir() + "/config/" + kPrefsFolder));
    std::ofstream(shell.prefsPath, std::ios::binary) << bytes;
  });
  // prefs-dump: logs the preferences file as it is now
  AddShellStep("prefs-dump", [](Scenario& s, const std::vector<Token>&) {
    Shell& shell = Program(s);
    if (!QFile::exists(QString::fromStdString(shell.prefsPath)))
      s.Log("preferences file: none");
    else
      s.Log("preferences file: " + Hex(ReadFile(shell.prefsPath)));
  });
  // host-answers SCRIPT TEXT: the image host answers that query with TEXT from now on
  AddShellStep("host-answers", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 2, "host-answers SCRIPT TEXT");
    const scripts::ScriptInfo* info = scripts::FindByName(a[0].text);
    if (!info) throw StepError("no script is named " + a[0].text);
    const std::string text = a[1].text;
    s.Host().Register(info->number,
                      [text](host::ImageHost&, const platform::ScriptRun&) { return text; });
  });
  // answer BUTTON: the caption of the button that answers the next message box
  AddShellStep("answer", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 1, "answer BUTTON");
    Program(s).rt->messages.answers.push_back(a[0].text);
  });
  // file-answer PATH: the path that answers the next file dialog ("" cancels it)
  AddShellStep("file-answer", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 1, "file-answer PATH");
    Program(s).rt->files.answers.push_back(a[0].text.empty() ? "" : s.Path(a[0].text));
  });
  // colour-answer R G B | colour-answer cancel: answers the next colour picker
  AddShellStep("colour-answer", [](Scenario& s, const std::vector<Token>& a) {
    int r = 0, g = 0, b = 0;
    if (a.size() == 1 && a[0].text == "cancel") {
      Program(s).rt->colors.answers.push_back(std::nullopt);
      return;
    }
    if (a.size() != 3 || !IsInteger(a[0], &r) || !IsInteger(a[1], &g) || !IsInteger(a[2], &b) ||
        std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255)
      throw StepError("usage: colour-answer R G B (0 to 255) | colour-answer cancel");
    Program(s).rt->colors.answers.push_back(
        platform::Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  });
  // start: the start sequence up to the event loop, then the Open event
  AddShellStep("start", [](Scenario& s, const std::vector<Token>&) {
    Shell& shell = Program(s);
    if (shell.started) throw StepError("the program has started already");
    shell.started = true;
    s.Log("program starts");
    shell::PrepareStart();
    // Quitting asks what the program's File > Quit asks (a delivery still sending); the
    // harness has no host window, whose documents the program asks about first.
    platform::SetQuitConfirmation([] { return shell::ConfirmQuit(); });
    WatchCaptureDevices(s);
    if (platform::ApplicationDelegate* d = platform::CurrentApplicationDelegate()) d->Open();
  });
  // menu NAME: chooses the menu entry as the user would
  AddShellStep("menu", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 1, "menu NAME");
    s.Log("menu " + a[0].text);
    if (!platform::ChooseMenuItem(a[0].text)) s.Log("menu " + a[0].text + ": not enabled");
  });
  // menus: logs the entries the enabling pass enables
  AddShellStep("menus", [](Scenario& s, const std::vector<Token>&) {
    platform::UpdateMenus();
    platform::MenuBar* bar = platform::AppMenuBar();
    if (!bar) throw StepError("the program has no menu bar");
    std::string line;
    for (const auto& heading : bar->Children())
      for (const auto& entry : heading->Children())
        if (!entry->IsSeparator() && entry->Enabled())
          line += (line.empty() ? "" : ", ") + entry->Name();
    s.Log("menus enabled: " + (line.empty() ? std::string("none") : line));
  });
  // front CREATOR: the user brings that process to the front ("other": another program)
  AddShellStep("front", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 1, "front vxmp|8BIM|other");
    Program(s).rt->processes.SwitchTo(a[0].text == "other" ? "" : a[0].text);
  });
  // click WINDOW CONTROL: clicks a button, radio button, check box or canvas of a window
  AddShellStep("click", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 2, "click WINDOW CONTROL");
    platform::Window& w = FindWindow(a[0].text);
    platform::Control* c = w.FindControl(a[1].text);
    if (c && !c->Enabled()) return;  // a disabled control takes no click
    if (auto* b = dynamic_cast<platform::PushButton*>(c))
      b->Push();
    else if (auto* bb = dynamic_cast<platform::BevelButton*>(c))
      bb->Push();
    else if (auto* r = dynamic_cast<platform::RadioButton*>(c))
      r->SetValue(true);
    else if (auto* cb = dynamic_cast<platform::CheckBox*>(c))
      cb->SetValue(!cb->Value());
    else if (auto* canvas = dynamic_cast<platform::Canvas*>(c))
      canvas->RaiseMouseDown(0, 0);
    else if (auto* rect = dynamic_cast<platform::Rectangle*>(c))
      rect->RaiseMouseDown(0, 0);
    else
      throw StepError(a[0].text + " has no button " + a[1].text);
  });
  // windows: logs every window of the program and whether it shows
  AddShellStep("windows", [](Scenario& s, const std::vector<Token>&) {
    std::string line;
    for (platform::Window* w : platform::AllWindows())
      line +=
          (line.empty() ? "" : ", ") + w->ClassName() + (w->Visible() ? " (shown)" : " (hidden)");
    s.Log("windows: " + (line.empty() ? std::string("none") : line));
  });
  // text WINDOW CONTROL: logs the text of a static text or edit field
  AddShellStep("text", [](Scenario& s, const std::vector<Token>& a) {
    Need(a, 2, "text WINDOW CONTROL");
    platform::Control* c = FindWindow(a[0].text).FindControl(a[1].text);
    std::string text;
    if (auto* t = dynamic_cast<platform::StaticText*>(c))
      text = Quoted(t->Text());
    else if (auto* e = dynamic_cast<platform::EditField*>(c))
      text = LoggedText(*e);
    else
      throw StepError(a[0].text + " has no text " + a[1].text);
    s.Log(a[0].text + "." + a[1].text + " = " + text);
  });
  // idle MS: lets the event loop run for that long (an HTTP answer arrives)
  AddShellStep("idle", [](Scenario&, const std::vector<Token>& a) {
    int ms = 0;
    if (a.size() != 1 || !IsInteger(a[0], &ms)) throw StepError("usage: idle MILLISECONDS");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  });
  // quit: the runtime's quit command, as File > Quit gives it
  AddShellStep("quit", [](Scenario& s, const std::vector<Token>&) {
    if (!Program(s).started) throw StepError("the program has not started");
    s.Log("quit");
    platform::Quit();
  });
}

}  // namespace harness
