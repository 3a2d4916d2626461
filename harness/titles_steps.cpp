// Steps for the Plinthwick title list: typing into fields, choosing a row of a button's menu,
// selecting and double-clicking rows of a list, logging the rows, and Esc held down once a
// number of files have been saved during a build.
#include <fstream>

#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scripts/bridge.h"

namespace harness {

namespace {

template <class T>
T& NeedControl(const std::string& window, const std::string& control, const char* kind) {
  for (platform::Window* w : platform::AllWindows()) {
    if (!platform::StrEq(w->ClassName(), window)) continue;
    if (T* c = w->Find<T>(control)) return *c;
    throw StepError(window + " has no " + kind + " " + control);
  }
  throw StepError("no window " + window + " is open");
}

int RowNumber(const Token& t, const char* usage) {
  int row = 0;
  if (!IsInteger(t, &row)) throw StepError(std::string("usage: ") + usage);
  return row;
}

// Esc goes down once the image host has run that many save scripts.
struct EscapeAfterSaves {
  explicit EscapeAfterSaves(Scenario& s) : scenario(s) {
    observer = platform::AddScriptObserver([this](const platform::ScriptRecord& r) {
      const scripts::ScriptInfo* info = scripts::FindByNumber(r.run.number);
      const bool save = info && std::string(info->name).starts_with("Save") && !r.failed;
      if (save && left > 0 && --left == 0)
        ProgramServices(scenario).keyboard.Press({platform::key::kEscape});
    });
  }
  ~EscapeAfterSaves() { platform::RemoveScriptObserver(observer); }
  Scenario& scenario;
  int observer = 0;
  int left = 0;
};

}  // namespace

void RegisterTitleSteps() {
  // type WINDOW CONTROL TEXT: the user types TEXT in place of an edit field's text (cut to
  // its limit; a disabled or read-only field takes none)
  Scenario::AddStep("type", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3) throw StepError("usage: type WINDOW CONTROL TEXT");
    ProgramServices(s);
    auto& field = NeedControl<platform::EditField>(a[0].text, a[1].text, "edit field");
    if (!field.Enabled() || field.ReadOnly()) return;  // no typing gets in
    field.SetFocus();
    field.SetText(a[2].text);
  });
  // choose WINDOW CONTROL ROW: chooses a row of a button's menu, by number or by its text
  Scenario::AddStep("choose", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3) throw StepError("usage: choose WINDOW CONTROL ROW|\"TEXT\"");
    ProgramServices(s);
    auto& button = NeedControl<platform::BevelButton>(a[0].text, a[1].text, "button");
    int row = -1;
    if (!a[2].quoted && IsInteger(a[2], &row)) {
      button.ChooseRow(row);
      return;
    }
    for (int r = 0; r < button.ListCount(); ++r)
      if (button.List(r) == a[2].text) return button.ChooseRow(r);
    throw StepError(a[1].text + " has no menu row " + a[2].text);
  });
  // select WINDOW CONTROL [ROW...]: exactly these rows of a list are selected
  Scenario::AddStep("select", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() < 2) throw StepError("usage: select WINDOW CONTROL [ROW...]");
    ProgramServices(s);
    auto& list = NeedControl<platform::ListBox>(a[0].text, a[1].text, "list");
    for (int r = 0; r < list.ListCount(); ++r) list.SetSelected(r, false);
    for (size_t i = 2; i < a.size(); ++i)
      list.SetSelected(RowNumber(a[i], "select WINDOW CONTROL [ROW...]"), true);
  });
  // double-click WINDOW CONTROL ROW: a double-click on a row of a list (its first click tells
  // the list which cell was clicked, as the mouse does)
  Scenario::AddStep("double-click", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 3) throw StepError("usage: double-click WINDOW CONTROL ROW");
    ProgramServices(s);
    auto& list = NeedControl<platform::ListBox>(a[0].text, a[1].text, "list");
    const int row = RowNumber(a[2], "double-click WINDOW CONTROL ROW");
    if (row >= 0 && row < list.ListCount() && list.Enabled()) list.RaiseCellClick(row, 0, 0, 0);
    list.DoubleClickRow(row);
  });
  // click-cell WINDOW CONTROL ROW [COLUMN]: a click on a cell of a list
  Scenario::AddStep("click-cell", [](Scenario& s, const std::vector<Token>& a) {
    const char* usage = "click-cell WINDOW CONTROL ROW [COLUMN]";
    if (a.size() != 3 && a.size() != 4) throw StepError(std::string("usage: ") + usage);
    ProgramServices(s);
    auto& list = NeedControl<platform::ListBox>(a[0].text, a[1].text, "list");
    list.ClickCell(RowNumber(a[2], usage), a.size() == 4 ? RowNumber(a[3], usage) : 0);
  });
  // rows WINDOW CONTROL: logs the rows of a list, a line each
  Scenario::AddStep("rows", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 2) throw StepError("usage: rows WINDOW CONTROL");
    ProgramServices(s);
    auto& list = NeedControl<platform::ListBox>(a[0].text, a[1].text, "list");
    const std::string subject = a[0].text + "." + a[1].text;
    if (list.ListCount() == 0) s.Log(subject + ": no rows");
    for (int r = 0; r < list.ListCount(); ++r) {
      std::string line = subject + " row " + platform::FormatInt(r) + ":";
      // Only the columns the list shows: a hidden one may hold a password.
      for (int c = 0; c < list.VisibleColumns(); ++c)
        line += (c ? ", " : " ") + Quoted(list.Cell(r, c));
      if (list.Selected(r)) line += " (selected)";
      s.Log(line);
    }
  });
  // write-file PATH TEXT: a file of that text, as another program would have saved it
  Scenario::AddStep("write-file", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 2) throw StepError("usage: write-file PATH TEXT");
    std::ofstream out(s.Path(a[0].text), std::ios::binary);
    out << a[1].text;
    if (!out) throw StepError("cannot write " + a[0].text);
  });
  // escape-after-saves N: Esc goes down once N more save scripts have run
  Scenario::AddStep("escape-after-saves", [](Scenario& s, const std::vector<Token>& a) {
    int n = 0;
    if (a.size() != 1 || !IsInteger(a[0], &n) || n < 1)
      throw StepError("usage: escape-after-saves N");
    ProgramServices(s);
    s.State<EscapeAfterSaves>().left = n;
  });
}

}  // namespace harness
