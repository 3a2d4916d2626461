#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "export/export.h"

// The one procedure of every production save (the save window's, quick save's, and the FTP
// delivery's into the temporary folder): which files are exported, in which order, with which
// alpha flag.
namespace save {

enum class SaveCase {
  AutoAlphaPair = 1,  // Separate Files, automatic alpha: make it, then the pair
  Pair = 2,           // Separate Files, the document has its alpha channel: the pair
  AutoAlphaOne = 3,   // automatic alpha, one file
  One = 4,            // one file (also Separate Files with no alpha channel to separate)
};

// The case for the Separate Files flag, App.autoalpha and docchannels, tested in that order.
SaveCase ChooseSaveCase(bool separateFiles, int32_t autoalpha, const std::string& docchannels);
inline bool IsPair(SaveCase c) {
  return c == SaveCase::AutoAlphaPair || c == SaveCase::Pair;
}

struct SaveJob {
  std::string mainPath;
  std::string alphaPath;  // the separate alpha file, written only by a pair
  std::string fileType;
  std::string exportSize;
  bool separateFiles = false;  // the Separate Files box, whether enabled or not
  bool alpha = false;          // the Save Alpha Channel box: the flag of a one-file export
};

// Runs the case for `job`, with App.autoalpha and docchannels as they are now. A pair writes
// the alpha file first, between mksepalpha and clssepalpha, then the main file, both with the
// alpha flag off; one file goes with the job's alpha flag. `beforeExports` runs once the
// automatic alpha channel is made and before anything is exported (the FTP delivery counts its
// files there).
//
// The first export that writes nothing stops the save: its outcome is answered (a refused size
// has shown its message). An error raised by a script passes to the caller. The separate alpha
// document is closed again on every way out.
VXMModule::ExportOutcome RunSaveCase(const SaveJob& job,
                                     const std::function<void(SaveCase)>& beforeExports = {});

// Held for the length of one production save, so that nothing starts another inside it (a
// shortcut, a second click, a quick save): the image host runs in this process, and a save
// that re-entered would interleave its scripts with this one's.
class SaveInProgress {
 public:
  SaveInProgress();
  ~SaveInProgress();
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
  // Whether this one is the only save running; a nested one must end at once.
  bool First() const { return first_; }
  static bool Running();

 private:
  bool first_;
};

}  // namespace save
