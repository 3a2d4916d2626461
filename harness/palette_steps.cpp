// Steps that work the palette and the mini palette as the user does: tabs, popup rows, the
// pointer over a canvas, keys held down, and the palette's timer ticks. A watched control's
// value is logged whenever it is seen to have changed.
#include <map>
#include <optional>

#include "app/pictures.h"
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "palette/mainwindow.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "platform/window.h"

namespace harness {

namespace {

// Windows are matched by class name, not by title, and the first match in the order of AllWindows
// is taken, so a second window of the same class is not reached by any step here.
platform::Window* FindOpenWindow(const std::string& name) {
  for (platform::Window* w : platform::AllWindows())
    if (platform::StrEq(w->ClassName(), name)) return w;
  return nullptr;
}

// For steps that cannot go on without the window: the StepError ends the scenario with this text
// in its log. Watches call FindOpenWindow instead, because for them a missing window is a value
// like any other.
platform::Window& NeedWindow(const std::string& name) {
  platform::Window* w = FindOpenWindow(name);
  if (!w) throw StepError("no window " + name + " is open");
  return *w;
}

// Looks the control up as type T in a window that must be there. `kind` is only the wording for
// the error, so keep it in step with T at each call.
template <class T>
T& NeedControl(const std::string& window, const std::string& control, const char* kind) {
  T* c = NeedWindow(window).Find<T>(control);
  if (!c) throw StepError(window + " has no " + kind + " " + control);
  return *c;
}

// Gives the log a stable word for a picture: each getter's result is compared with `p` and the
// first equal one names it. A picture that is not in the table still gets a text, so a canvas
// changing from "play" to an unlisted one shows up as a change, while a change between two
// unlisted ones does not.
std::string PictureName(const platform::PicturePtr& p) {
  if (!p) return "none";
  const std::pair<const char*, platform::PicturePtr (*)()> known[] = {
      {"miniheader", pictures::miniheader},
      {"miniheaderover", pictures::miniheaderover},
      {"ff", pictures::ff},
      {"play", pictures::play},
      {"stop", pictures::stop},
      {"rewind", pictures::rewind},
      {"QDL", pictures::QDL},
      {"banner", pictures::banner}};
  for (const auto& [name, get] : known)
    if (get() == p) return name;
  return "another picture";
}

// A control's value as the log writes it.
std::string Describe(const platform::Control& c) {
  using namespace platform;
  // The first cast that succeeds decides the wording, so a new control type that derives from one
  // in this chain must be tested before its base. Watches compare these texts and nothing else:
  // whatever is left out here cannot trigger a log line.
  if (auto* t = dynamic_cast<const StaticText*>(&c)) return Quoted(t->Text());
  // LoggedText keeps a password out of the log and gives its length instead, so a watch does not
  // notice one password replaced by another of equal length.
  if (auto* e = dynamic_cast<const EditField*>(&c)) return LoggedText(*e);
  if (auto* p = dynamic_cast<const PopupMenu*>(&c))
    return "row " + FormatInt(p->ListIndex()) + " " + Quoted(p->Text());
  if (auto* r = dynamic_cast<const RadioButton*>(&c)) return r->Value() ? "on" : "off";
  if (auto* b = dynamic_cast<const CheckBox*>(&c)) return b->Value() ? "on" : "off";
  if (auto* b = dynamic_cast<const BevelButton*>(&c))
    return std::string(b->Value() ? "pressed " : "released ") + Quoted(b->Caption());
  if (auto* b = dynamic_cast<const PushButton*>(&c)) return Quoted(b->Caption());
  if (auto* t = dynamic_cast<const TabPanel*>(&c))
    return "tab " + FormatInt(t->Value()) + " " + Quoted(t->Caption(t->Value()));
  if (auto* v = dynamic_cast<const Canvas*>(&c)) return "picture " + PictureName(v->Backdrop());
  if (auto* v = dynamic_cast<const Slider*>(&c))
    return FormatInt(v->Value()) + " of " + FormatInt(v->Minimum()) + " to " +
           FormatInt(v->Maximum());
  if (auto* r = dynamic_cast<const Rectangle*>(&c)) {
    const Color f = r->FillColor();
    return "colour " + FormatInt(f.r) + "," + FormatInt(f.g) + "," + FormatInt(f.b);
  }
  if (auto* b = dynamic_cast<const ProgressBar*>(&c))
    return FormatInt(b->Value()) + " of " + FormatInt(b->Maximum());
  // The row count stands for the whole list: rows whose text changes while their number stays the
  // same leave the value as it was.
  if (auto* l = dynamic_cast<const ListBox*>(&c)) return FormatInt(l->ListCount()) + " rows";
  return "?";
}

// What one watch looks at: a window's back colour, or one of its controls.
struct Watched {
  // An empty `control` means the window's own back colour is watched; the three methods below all
  // branch on that.
  std::string window, control;
  // The value last logged; empty just until Add has taken the first reading.
  std::optional<std::string> last;

  std::string Subject() const {
    return control.empty() ? window + " colour" : window + "." + control;
  }
  // Never throws for a missing window or control but returns a text in brackets. A watch can
  // therefore be set before its window opens, and the opening and closing are then logged as
  // ordinary changes.
  std::string Value() const {
    platform::Window* w = FindOpenWindow(window);
    if (!w) return "(no window)";
    if (control.empty()) {
      const platform::Color c = w->BackColor();
      return platform::FormatInt(c.r) + "," + platform::FormatInt(c.g) + "," +
             platform::FormatInt(c.b);
    }
    const platform::Control* c = w->FindControl(control);
    return c ? Describe(*c) : "(no control)";
  }
  // Subject already ends in "colour" for a window, so that form reads "main colour 255,0,0", while
  // a control reads "main.box = on".
  std::string Line(const std::string& value) const {
    return control.empty() ? Subject() + " " + value : Subject() + " = " + value;
  }
};

// The watches of one run, looked at after every script run, every runtime event and every
// step.
struct Watches {
  // All three callbacks hold `this`. The destructor takes back the two observers, and the scenario
  // drops its after-step hooks before it destroys its states, so none of them outlives this
  // object.
  explicit Watches(Scenario& s) : scenario(s) {
    scripts = platform::AddScriptObserver([this](const platform::ScriptRecord&) { Check(); });
    events = platform::AddRuntimeObserver([this](const platform::RuntimeEvent&) { Check(); });
    s.AfterEachStep([this] { Check(); });
  }
  ~Watches() {
    platform::RemoveScriptObserver(scripts);
    platform::RemoveRuntimeObserver(events);
  }

  void Add(const std::string& window, const std::string& control) {
    Watched w{window, control, std::nullopt};
    // The first reading is stored as well as logged; otherwise the check that follows this same
    // step would log the value a second time. Watching one subject twice gives two entries, and
    // each change is then logged twice.
    w.last = w.Value();
    scenario.Log("watch " + w.Line(*w.last));
    list.push_back(std::move(w));
  }
  void Check() {
    for (Watched& w : list) {
      // Values are sampled only when a script, a runtime event or a step has ended. A value that
      // goes from "on" to "off" and back between two samples leaves no line.
      const std::string now = w.Value();
      if (now == w.last) continue;
      w.last = now;
      scenario.Log(w.Line(now));
    }
  }

  Scenario& scenario;
  std::vector<Watched> list;
  int scripts = 0;
  int events = 0;
};

}  // namespace

// Keys by name: the modifiers, letters, digits and a few others.
int KeyCodeNamed(const std::string& name) {
  namespace key = platform::key;
  // These names are tried before single characters. They are walked with StrEq rather than looked
  // up, so that StrEq decides what counts as equal.
  static const std::map<std::string, int> named = {
      {"command", key::kCommand}, {"right-command", key::kRightCommand},
      {"control", key::kControl}, {"right-control", key::kRightControl},
      {"option", key::kOption},   {"right-option", key::kRightOption},
      {"shift", key::kShift},     {"right-shift", key::kRightShift},
      {"comma", key::kComma},     {"period", key::kPeriod},
      {"space", key::kSpace},     {"escape", key::kEscape},
      {"return", key::kReturn},   {"tab", key::kTab}};
  static const std::map<char, int> letters = {
      {'A', key::kA}, {'B', key::kB}, {'C', key::kC}, {'D', key::kD}, {'E', key::kE},
      {'F', key::kF}, {'G', key::kG}, {'H', key::kH}, {'I', key::kI}, {'J', key::kJ},
      {'K', key::kK}, {'L', key::kL}, {'M', key::kM}, {'N', key::kN}, {'O', key::kO},
      {'P', key::kP}, {'Q', key::kQ}, {'R', key::kR}, {'S', key::kS}, {'T', key::kT},
      {'U', key::kU}, {'V', key::kV}, {'W', key::kW}, {'X', key::kX}, {'Y', key::kY},
      {'Z', key::kZ}, {'0', key::k0}, {'1', key::k1}, {'2', key::k2}, {'3', key::k3},
      {'4', key::k4}, {'5', key::k5}, {'6', key::k6}, {'7', key::k7}, {'8', key::k8},
      {'9', key::k9}};
  for (const auto& [n, code] : named)
    if (platform::StrEq(n, name)) return code;
  if (name.size() == 1) {
    // The letter table holds capitals, so a small ASCII letter is moved up by 32: 'a' is 97 and
    // becomes 65, 'A'. Digits pass unchanged, and any other character finds no entry and ends in
    // the error below.
    const char c = static_cast<char>(name[0] >= 'a' && name[0] <= 'z' ? name[0] - 32 : name[0]);
    if (auto it = letters.find(c); it != letters.end()) return it->second;
  }
  throw StepError("no key is named " + name);
}

void RegisterPaletteSteps() {
  // tab WINDOW CONTROL CAPTION|N: picks a tab of a tab panel
  Scenario::AddStep("tab", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3) throw StepError("usage: tab WINDOW CONTROL CAPTION");
    ProgramServices(s);
    auto& tabs = NeedControl<platform::TabPanel>(a[0].text, a[1].text, "tab panel");
    // A bare number is a page index counted from 0, while a quoted one is sought as a caption,
    // since IsInteger refuses quoted words. With no match `page` stays -1, and the range check
    // below rejects that together with numbers that are too large. If two tabs share a caption,
    // the last one is picked.
    int page = -1;
    if (!IsInteger(a[2], &page))
      for (int i = 0; i < tabs.PanelCount(); ++i)
        if (platform::StrEq(tabs.Caption(i), a[2].text)) page = i;
    if (page < 0 || page >= tabs.PanelCount()) throw StepError("no tab " + a[2].text);
    tabs.SetValue(page);
  });
  // pick WINDOW CONTROL ROW|"TEXT": picks a row of a popup menu
  Scenario::AddStep("pick", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3) throw StepError("usage: pick WINDOW CONTROL ROW");
    ProgramServices(s);
    auto& popup = NeedControl<platform::PopupMenu>(a[0].text, a[1].text, "popup menu");
    // Read like the tab step's argument, except that the search stops at the first row with the
    // text, so of two equal rows the upper one is picked.
    int row = -1;
    if (!IsInteger(a[2], &row))
      for (int i = 0; i < popup.ListCount() && row < 0; ++i)
        if (platform::StrEq(popup.List(i), a[2].text)) row = i;
    if (row < 0 || row >= popup.ListCount()) throw StepError("no row " + a[2].text);
    // A disabled popup is left alone without an error, as a user's click on it would do nothing.
    // The row is still checked first, so a wrong row fails even then.
    if (popup.Enabled()) popup.SetListIndex(row);
  });
  // hover WINDOW CONTROL in|out: the pointer enters or leaves a canvas, or leaves a slider
  Scenario::AddStep("hover", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3 || (a[2].text != "in" && a[2].text != "out"))
      throw StepError("usage: hover WINDOW CONTROL in|out");
    ProgramServices(s);
    // A slider is handled here just for "out". With "in", a slider's name goes on to the canvas
    // lookup and is reported as a missing canvas.
    auto* slider = NeedWindow(a[0].text).Find<platform::Slider>(a[1].text);
    if (slider && a[2].text == "out") {
      slider->RaiseMouseExit();
      return;
    }
    auto& canvas = NeedControl<platform::Canvas>(a[0].text, a[1].text, "canvas");
    if (a[2].text == "in")
      canvas.RaiseMouseEnter();
    else
      canvas.RaiseMouseExit();
  });
  // hold KEY...: the keys go down and stay down
  Scenario::AddStep("hold", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty()) throw StepError("usage: hold KEY...");
    platform::FakeRuntime& rt = ProgramServices(s);
    // The keys stay in the fake keyboard's set across later steps until a release step takes them
    // out. Names are resolved one by one, so an unknown name fails after the keys before it have
    // gone down.
    for (const Token& t : a) rt.keyboard.down.insert(KeyCodeNamed(t.text));
  });
  // release KEY...|all: the keys come up
  Scenario::AddStep("release", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty()) throw StepError("usage: release KEY...|all");
    platform::FakeRuntime& rt = ProgramServices(s);
    if (a.size() == 1 && a[0].text == "all") {
      rt.keyboard.ReleaseAll();
      return;
    }
    // Releasing a key that is not down changes nothing, but its name must still be a known one.
    for (const Token& t : a) rt.keyboard.down.erase(KeyCodeNamed(t.text));
  });
  // tick [N]: N ticks of the palette's timer (one without N)
  Scenario::AddStep("tick", [](Scenario& s, const std::vector<Token>& a) {
    int n = 1;
    // N may be 0, which fires nothing. Without an argument `n` keeps its 1.
    if (a.size() > 1 || (a.size() == 1 && (!IsInteger(a[0], &n) || n < 0)))
      throw StepError("usage: tick [N]");
    ProgramServices(s);
    for (int i = 0; i < n; ++i) {
      // The palette is looked up again for each tick, because the timer's own work may close it; a
      // pointer kept from the first tick could then dangle.
      class mainwindow* palette = ExistingMainWindow();
      if (!palette) throw StepError("the palette does not exist");
      // The timer is fired directly, so ticks do not depend on the clock and a scenario gives the
      // same result at any speed.
      palette->Timer1->Fire();
    }
  });
  // watch WINDOW [CONTROL]: logs the window's back colour, or the control's value, now and
  // whenever it has changed
  Scenario::AddStep("watch", [](Scenario& s, const std::vector<Token>& a) {
    if (a.empty() || a.size() > 2) throw StepError("usage: watch WINDOW [CONTROL]");
    ProgramServices(s);
    // State hands back the scenario's one Watches object, so all watch steps share a list. The
    // missing second word becomes the empty control name that stands for the back colour.
    s.State<Watches>().Add(a[0].text, a.size() == 2 ? a[1].text : "");
  });
  // value WINDOW CONTROL: logs a control's value once
  Scenario::AddStep("value", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 2) throw StepError("usage: value WINDOW CONTROL");
    ProgramServices(s);
    platform::Control* c = NeedWindow(a[0].text).FindControl(a[1].text);
    // Unlike a watch, this step fails when the control is missing, since a single reading of
    // nothing would hide a misspelt name.
    if (!c) throw StepError(a[0].text + " has no control " + a[1].text);
    s.Log(a[0].text + "." + a[1].text + " = " + Describe(*c));
  });
}

}  // namespace harness
