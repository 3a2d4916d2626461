#include "save/local_save.h"

#include "app/app.h"
#include "app/vxm_module.h"
#include "platform/dialogs.h"
#include "platform/file_items.h"
#include "save/production_files.h"
#include "save/save_cases.h"

namespace save {

namespace {

// The answer of the prompt holds for one save only, however that save ends.
struct ResetReplaceAnswer {
  ~ResetReplaceAnswer() { TheApp().replacefile = false; }
};

}  // namespace

LocalSaveEnd SaveToFolder(const LocalSaveForm& form, const std::string& folder,
                          const std::function<void()>& askReplace) {
  const SaveInProgress saving;
  if (!saving.First()) return LocalSaveEnd::KeepWindow;

  // The window belongs to this program, which is in front: no switch around these messages.
  if (form.name.empty() || form.folderText.empty()) {
    platform::MsgBox(kNameAndLocationMessage);
    return LocalSaveEnd::KeepWindow;
  }
  if (!UsableFileName(form.name)) {
    platform::MsgBox(kBadNameMessage);
    return LocalSaveEnd::KeepWindow;
  }
  const ProductionPaths paths = PathsFor(folder, form.name, form.fileType);
  if (!platform::FolderExists(folder)) {
    platform::MsgBox(kLocationGoneMessage);
    return LocalSaveEnd::Done;
  }

  // Asked before the replace prompt, whose question names no file.
  const bool pair =
      IsPair(ChooseSaveCase(form.separateFiles, TheApp().autoalpha, VXMModule::docchannels));
  if (const std::string open = OpenDocumentFileAmong(paths, pair); !open.empty()) {
    platform::MsgBox(OwnFileMessage(open));
    return LocalSaveEnd::KeepWindow;
  }

  // Only the main file is asked about; an alpha file of the same name is written over.
  const ResetReplaceAnswer reset;
  if (platform::FileExists(paths.main)) {
    TheApp().replacefile = false;
    if (askReplace) askReplace();
    if (!TheApp().replacefile) return LocalSaveEnd::Done;
  }
  const SaveJob job{paths.main,      paths.alpha,        form.fileType,
                    form.exportSize, form.separateFiles, form.alpha};
  if (RunSaveCase(job) != VXMModule::ExportOutcome::Written) return LocalSaveEnd::KeepWindow;
  return LocalSaveEnd::Done;
}

}  // namespace save
