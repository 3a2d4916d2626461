#include "save/quick_save.h"

#include <array>

#include "app/app.h"
#include "app/vxm_module.h"
#include "export/export.h"
#include "platform/dialogs.h"
#include "platform/file_items.h"
#include "platform/ftp_session.h"
#include "save/ftp_delivery.h"
#include "save/production_files.h"
#include "save/save_cases.h"

namespace save {

namespace {

// The rows of the Advanced Preferences lists of save defaults (they offer no BMP).
constexpr std::array<const char*, 5> kDefaultFileTypes = {"Targa", "TIFF", "Layered TIFF", "PICT",
                                                          "PSD"};
constexpr std::array<const char*, 5> kDefaultExportSizes = {"NTSC D1", "NTSC DV", "PAL D1/DV",
                                                            "DVCPRO HD", "No Resizing"};

template <size_t N>
std::string Row(const std::array<const char*, N>& rows, int32_t row) {
  return row >= 0 && static_cast<size_t>(row) < N ? rows[row] : "";
}

// Why a save into the default folder cannot go ahead; nullptr when it can.
const char* LocalRefusal(const QuickSaveSettings& s, const std::string& base,
                         const std::string& documentPath) {
  const std::string& folder = TheApp().defaultsavedir;
  // An empty folder would put the files wherever the program happens to run.
  if (folder.empty()) return kNoDefaultFolderMessage;
  if (!platform::FolderExists(folder)) return kDefaultFolderGoneMessage;
  if (!UsableFileName(base)) return kQuickSaveNameMessage;
  const ProductionPaths paths = PathsFor(folder, base, s.fileType);
  const bool pair =
      IsPair(ChooseSaveCase(s.separateFiles, TheApp().autoalpha, VXMModule::docchannels));
  // A flattened production file over a working document would lose its layers for good.
  if (!OpenDocumentFileAmong(paths, pair, documentPath).empty()) return kOwnFileMessage;
  return nullptr;
}

}  // namespace

QuickSaveSettings ReadQuickSaveSettings() {
  const App& a = TheApp();
  return {Row(kDefaultFileTypes, a.savefiletype), Row(kDefaultExportSizes, a.savefileformat),
          a.defaultalpha == 1, a.defaultsepfiles == 1};
}

void QuickSave(const std::string& documentPath) {
  const QuickSaveSettings s = ReadQuickSaveSettings();
  const int32_t destination = TheApp().quicksavetype;
  if (destination != 0 && destination != 1) return;
  // Quick save brings no process forward, for its messages either.
  if (s.fileType.empty() || s.exportSize.empty()) {
    platform::MsgBox(kQuickSaveChoicesMessage);
    return;
  }
  const std::string base = VXMModule::dropnameext(VXMModule::docname);

  if (destination == 1) {
    const FtpDelivery& ftp = Ftp();
    if (!ftp.quickSave) {
      platform::MsgBox(kNoFtpMessage);
      return;
    }
    // FTP's library missing is said first, before anything is asked for or written.
    platform::OpenFTPModule();
    // The running delivery holds the FTP globals and the temporary files until it ends.
    if (Uploading()) {
      platform::MsgBox(kDeliveryRunningMessage);
      return;
    }
    if (!UsableFileName(base)) {
      platform::MsgBox(kQuickSaveNameMessage);
      return;
    }
    // Sending to whatever favourite was loaded last would deliver to the wrong server.
    if (!GetDefaultFTPServer()) {
      platform::MsgBox(kNoDefaultFavouriteMessage);
      return;
    }
    ftp.quickSave(s, base);
    return;
  }

  if (const char* refusal = LocalRefusal(s, base, documentPath)) {
    platform::MsgBox(refusal);
    return;
  }
  const ProductionPaths paths = PathsFor(TheApp().defaultsavedir, base, s.fileType);
  // A refused size has shown its message, and nothing else is left to do.
  (void)RunSaveCase({paths.main, paths.alpha, s.fileType, s.exportSize, s.separateFiles, s.alpha});
}

}  // namespace save
