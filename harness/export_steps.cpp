// Scenario steps of the broadcast export: the document globals as a save fills them, an export
// with its outcome and messages, the automatic alpha channel and default file names.
#include "app/vxm_module.h"
#include "export/export.h"
#include "harness/scenario.h"
#include "harness/steps.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"
#include "platform/test_services.h"
#include "scripts/bridge.h"

namespace harness {

namespace {

// Before any program step has put the test services in place, the message boxes of one step
// are answered by their default button and logged as the program steps log them; after that,
// those services answer and log them.
class StepMessages {
 public:
  explicit StepMessages(Scenario& s) {
    previous_ = platform::SetMessageBoxService(&fake_);
    if (previous_) {
      platform::SetMessageBoxService(previous_);
      return;
    }
    observer_ = platform::AddRuntimeObserver([&s](const platform::RuntimeEvent& e) {
      if (e.kind == platform::RuntimeEvent::MessageShown)
        s.Log("message " + Quoted(e.text) + " -> " + Quoted(e.detail));
    });
  }
  ~StepMessages() {
    if (previous_) return;
    platform::RemoveRuntimeObserver(observer_);
    platform::SetMessageBoxService(nullptr);
  }
  StepMessages(const StepMessages&) = delete;
  StepMessages& operator=(const StepMessages&) = delete;

 private:
  platform::FakeMessageBoxes fake_;
  platform::MessageBoxService* previous_ = nullptr;
  int observer_ = 0;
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
    VXMModule::ReadDocumentGlobals(d);
    s.Log("globals: docwidth " + Quoted(d.width) + ", docheight " + Quoted(d.height) + ", docpar " +
          Quoted(d.pixelAspect) + ", docchannels " + Quoted(d.channels));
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
  // autoalpha: the automatic alpha channel, of the kind the alphapref setting names
  Scenario::AddStep("autoalpha", [](Scenario& s, const std::vector<Token>& a) {
    if (!a.empty()) throw StepError("autoalpha takes no words");
    VXMModule::createautoalpha();
    s.Log("docchannels " + Quoted(VXMModule::docchannels));
  });
  // dropnameext NAME: the default file name of a document name
  Scenario::AddStep("dropnameext", [](Scenario& s, const std::vector<Token>& a) {
    if (a.size() != 1) throw StepError("dropnameext needs one name");
    s.Log("dropnameext " + Quoted(a[0].text) + ": " + Quoted(VXMModule::dropnameext(a[0].text)));
  });
}

}  // namespace harness
