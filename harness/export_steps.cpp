// Scenario steps of the broadcast export: the document globals as a save fills them, an export
// with its outcome and messages, the automatic alpha channel and default file names.
#include "app/app.h"
#include "app/vxm_module.h"
#include "export/export.h"
#include "harness/scenario.h"
#include "platform/dialogs.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace harness {

namespace {

std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}

// Answers and logs the message boxes shown during one step, when the run has no message
// service of its own; otherwise that service sees them.
class StepMessages {
 public:
  explicit StepMessages(Scenario& s) {
    fake_.onShow = [&s](const platform::MessageBoxRequest& r) {
      s.Log("message " + Quote(r.text));
    };
    previous_ = platform::SetMessageBoxService(&fake_);
    if (previous_) platform::SetMessageBoxService(previous_);
  }
  ~StepMessages() {
    if (!previous_) platform::SetMessageBoxService(nullptr);
  }
  StepMessages(const StepMessages&) = delete;
  StepMessages& operator=(const StepMessages&) = delete;

 private:
  platform::FakeMessageBoxes fake_;
  platform::MessageBoxService* previous_ = nullptr;
};

const char* OutcomeText(VXMModule::ExportOutcome o) {
  switch (o) {
    case VXMModule::ExportOutcome::Written:
      return "written";
    case VXMModule::ExportOutcome::SizeRefused:
      return "size refused";
    case VXMModule::ExportOutcome::NoMatch:
      return "no match";
  }
  return "?";
}

}  // namespace

void RegisterExportSteps() {
  // document-globals: the front document's description read into the document globals
  Scenario::AddStep("document-globals", [](Scenario& s, const std::vector<Token>& a) {
    if (!a.empty()) throw StepError("document-globals takes no words");
    const DocumentDescription d = ParseDocumentDescription(getdocinfo({}));
    VXMModule::docwidth = d.width;
    VXMModule::docheight = d.height;
    VXMModule::docres = d.resolution;
    VXMModule::docmode = d.mode;
    VXMModule::docname = d.name;
    VXMModule::docchannels = d.channels;
    VXMModule::docpar = d.pixelAspect;
    s.Log("globals: docwidth " + Quote(d.width) + ", docheight " + Quote(d.height) + ", docpar " +
          Quote(d.pixelAspect) + ", docchannels " + Quote(d.channels));
  });
  // export PATH TYPE SIZE [alpha]: the production file export with its outcome
  Scenario::AddStep("export", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() < 3 || a.size() > 4 || (a.size() == 4 && a[3].text != "alpha"))
      throw StepError("export needs a path, a file type and an export size, then alpha or nothing");
    StepMessages messages(s);
    const VXMModule::ExportOutcome o =
        VXMModule::SaveProductionFile(s.Path(a[0].text), a[1].text, a[2].text, a.size() == 4);
    s.Log(std::string("export: ") + OutcomeText(o));
  });
  // autoalpha PREF: the automatic alpha channel with App.alphapref set to PREF
  Scenario::AddStep("autoalpha", [](Scenario& s, const std::vector<Token>& a) {
    int pref = 0;
    if (a.size() != 1 || !IsInteger(a[0], &pref)) throw StepError("autoalpha needs a number");
    TheApp().alphapref = pref;
    VXMModule::createautoalpha();
    s.Log("docchannels " + Quote(VXMModule::docchannels));
  });
  // dropnameext NAME: the default file name of a document name
  Scenario::AddStep("dropnameext", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("dropnameext needs one name");
    s.Log("dropnameext " + Quote(a[0].text) + ": " + Quote(VXMModule::dropnameext(a[0].text)));
  });
}

}  // namespace harness
