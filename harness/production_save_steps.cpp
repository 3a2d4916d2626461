// Scenario steps of the production save: answering the replace prompt, and the save window's
// fields as the user sees them.
#include "harness/scenario.h"
#include "harness/shell_steps.h"
#include "harness/steps.h"
#include "platform/controls.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "platform/window.h"
#include "save/savewindow.h"

namespace harness {

namespace {

std::string OnOff(const platform::CheckBox& box) {
  return std::string(box.Value() ? "on" : "off") + (box.Enabled() ? "" : " (disabled)");
}

}  // namespace

void RegisterProductionSaveSteps() {
  // prompt-answer BUTTON: the caption of the button that answers the next window shown
  // modally (the replace prompt); without one its default button answers
  Scenario::AddStep("prompt-answer", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("usage: prompt-answer BUTTON");
    ProgramServices(s).modals.answers.push_back(a[0].text);
  });
  // save-window: the save window's fields, as the user sees them
  Scenario::AddStep("save-window", [](Scenario& s, const std::vector<Token>&) {
    ProgramServices(s);
    const class savewindow* w = ExistingSaveWindow();
    if (!w) {
      s.Log("savewindow: none");
      return;
    }
    const int tab = w->TabPanel1->Value();
    std::string line = std::string("savewindow (") + (w->Visible() ? "shown" : "hidden") +
                       "): name " + Quoted(w->prodfilename->Text()) + ", " +
                       w->prodfiletype->Text() + ", " + w->prodfileformat->Text() + ", tab " +
                       w->TabPanel1->Caption(tab) + ", ";
    if (tab == 0)
      line += "folder " + Quoted(w->savedirectory->Text());
    else
      line +=
          "favourite " + Quoted(w->ftpmenu->Text()) + ", status " + Quoted(w->statuslabel->Text());
    line += ", Save Alpha Channel " + OnOff(*w->savealpha) + ", Separate Files " +
            OnOff(*w->SeparateFiles) + ", Save " +
            (w->saveprodfilebutton->Enabled() ? "enabled" : "disabled");
    s.Log(line);
  });
}

}  // namespace harness
