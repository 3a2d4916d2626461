/*
 * Decides which files a production save exports and runs the scripts and exports in the order they
 * need. RunSaveCase does not look at the running-save counter itself, so its caller has to hold a
 * SaveInProgress.
 */
#include "save/save_cases.h"

#include "app/app.h"
#include "app/vxm_module.h"
#include "platform/text.h"
#include "save/production_files.h"
#include "scripts/bridge.h"

namespace save {

namespace {

using VXMModule::ExportOutcome;

int gSavesRunning = 0;

// A second error while the first one is on its way to the user would only hide it.
void CloseSeparateAlphaQuietly() {
  try {
    clssepalpha({});
  } catch (...) {
  }
}

}  // namespace

SaveCase ChooseSaveCase(bool separateFiles, int32_t autoalpha, const std::string& docchannels) {
  // The order matters: Separate Files with autoalpha 1 and "4" channels gives AutoAlphaPair, not
  // Pair.
  if (separateFiles && autoalpha == 1) return SaveCase::AutoAlphaPair;
  if (separateFiles && platform::StrEq(docchannels, "4")) return SaveCase::Pair;
  if (autoalpha == 1) return SaveCase::AutoAlphaOne;
  return SaveCase::One;
}

ExportOutcome RunSaveCase(const SaveJob& job, const std::function<void(SaveCase)>& beforeExports) {
  // Chosen before createautoalpha runs, so the channel it makes cannot change the case.
  const SaveCase c = ChooseSaveCase(job.separateFiles, TheApp().autoalpha, VXMModule::docchannels);
  if (c == SaveCase::AutoAlphaPair || c == SaveCase::AutoAlphaOne) VXMModule::createautoalpha();
  if (beforeExports) beforeExports(c);
  if (!IsPair(c))
    return VXMModule::SaveProductionFile(job.mainPath, job.fileType, job.exportSize, job.alpha);

  return WritePairTogether({job.mainPath, job.alphaPath}, [&] {
    ExportOutcome alphaFile;
    try {
      mksepalpha({});
      alphaFile = VXMModule::SaveProductionFile(job.alphaPath, job.fileType, job.exportSize, false);
    } catch (...) {
      CloseSeparateAlphaQuietly();
      throw;
    }
    // Outside the try, so an error from this close reaches the caller, and the main file is not
    // exported.
    clssepalpha({});
    if (alphaFile != ExportOutcome::Written) return alphaFile;
    return VXMModule::SaveProductionFile(job.mainPath, job.fileType, job.exportSize, false);
  });
}

SaveInProgress::SaveInProgress() : first_(gSavesRunning == 0) {
  // A nested object counts as well, because its destructor takes one off whether or not it was
  // first.
  ++gSavesRunning;
}

SaveInProgress::~SaveInProgress() {
  --gSavesRunning;
}

bool SaveInProgress::Running() {
  return gSavesRunning > 0;
}

}  // namespace save
