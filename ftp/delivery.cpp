#include "ftp/delivery.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/vxm_module.h"
#include "ftp/favourites.h"
#include "ftp/ftp_globals.h"
#include "ftp/quickftpwindow.h"
#include "ftp/status_sink.h"
#include "platform/dialogs.h"
#include "platform/file_items.h"
#include "platform/files.h"
#include "save/ftp_delivery.h"
#include "save/production_files.h"
#include "save/quick_save.h"
#include "save/save_cases.h"
#include "save/savewindow.h"

namespace ftp {

namespace {

struct DeliveryRequest {
  std::string name, fileType, exportSize;
  bool separateFiles = false, alpha = false;
};

void Take(const Favourite& f) {
  FTPGlobals::FTPServer = f.server;
  FTPGlobals::FTPServerPath = f.path;
  FTPGlobals::FTPLoginID = f.login;
  FTPGlobals::FTPPassword = f.password;
}

void Remove(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// Writes the production files into the temporary folder and starts the first upload. False
// when nothing was sent: no temporary folder (said here), or an export that wrote nothing (it
// has said why). A script's error ends the delivery and passes on.
bool StartDelivery(const DeliveryRequest& r) {
  // Nothing is written or removed under a name that could lead out of the temporary folder.
  if (!save::UsableFileName(r.name)) {
    platform::MsgBox(save::kBadNameMessage);
    return false;
  }
  ReleaseEndedSessions();
  const std::string folder = TemporaryFolder();
  if (folder.empty()) {
    platform::MsgBox(kNoTemporaryFolderMessage);
    return false;
  }
  const save::ProductionPaths paths = save::PathsFor(folder, r.name, r.fileType);
  // Said of the file as the user named it, not of the temporary folder, which they never chose.
  const bool pairToCome = save::IsPair(
      save::ChooseSaveCase(r.separateFiles, TheApp().autoalpha, VXMModule::docchannels));
  for (const std::string* path : {&paths.main, pairToCome ? &paths.alpha : nullptr}) {
    const std::string name = path ? path->substr(folder.size()) : std::string();
    if (name.size() > platform::kMaxFileNameBytes) {
      platform::MsgBox(platform::DescribeWriteError(ENAMETOOLONG, name));
      return false;
    }
  }
  Delivery& d = CurrentDelivery();
  d = {};
  d.phase = DeliveryPhase::Exporting;
  d.quick = TheApp().enablequicksave == 1;
  d.server = FTPGlobals::FTPServer;
  d.path = FTPGlobals::FTPServerPath;
  d.login = FTPGlobals::FTPLoginID;
  d.password = FTPGlobals::FTPPassword;
  d.files = {paths.main};
  // A file left from an earlier delivery must never go out in place of one not written now.
  Remove(paths.main);
  Remove(paths.alpha);
  FTPGlobals::MYFTPCancelled = false;
  VXMModule::tempfile = paths.main;

  bool pair = false;
  VXMModule::ExportOutcome outcome;
  try {
    outcome = save::RunSaveCase(
        {paths.main, paths.alpha, r.fileType, r.exportSize, r.separateFiles, r.alpha},
        [&](save::SaveCase c) {
          pair = save::IsPair(c);
          FTPGlobals::FTPCurrentFile = 1;
          FTPGlobals::FTPTotalFiles = pair ? 2 : 1;
          if (!pair) return;
          VXMModule::tempsepfile = paths.alpha;
          d.files.push_back(paths.alpha);
        });
  } catch (...) {
    EndDelivery();
    throw;
  }
  const bool written = outcome == VXMModule::ExportOutcome::Written &&
                       platform::FileExists(paths.main) &&
                       (!pair || platform::FileExists(paths.alpha));
  if (!written) {
    EndDelivery();
    return false;
  }
  VXMModule::tempsize = FileSize(paths.main);
  try {
    StartUpload(paths.main);
  } catch (...) {
    EndDelivery();
    throw;
  }
  return true;
}

// Runs `start`; when it sends nothing, or raises, `undo` puts the window back as it was.
template <class Start, class Undo>
void Guarded(Start&& start, Undo&& undo) {
  bool started = false;
  try {
    started = start();
  } catch (...) {
    undo();
    throw;
  }
  if (!started) undo();
}

}  // namespace

void LoadFavourite(const std::string& name) {
  // The running delivery has taken its favourite; the globals follow the popup once it ends.
  if (Delivering()) return;
  if (const std::optional<Favourite> f = FindFavourite(name)) Take(*f);
}

bool GetDefaultFTPServer() {
  const std::optional<FavouritesFile> file = ReadFavouritesFile();
  if (!file) return false;
  FTPGlobals::FTPName = file->defaultName;
  if (file->defaultName.empty()) return false;
  const std::optional<Favourite> f = FindFavourite(file->defaultName);
  if (!f) return false;
  Take(*f);
  return true;
}

void EndSaveWindowUpload(class savewindow& w) {
  w.ChasingArrows1->SetVisible(false);
  w.saveprodfilebutton->SetEnabled(true);
  w.cancelprodfilebutton->SetEnabled(true);
}

void SaveFTP(class savewindow& w) {
  if (Delivering()) {
    platform::MsgBox(save::kDeliveryRunningMessage);
    return;
  }
  // Refused before the window turns busy; StartDelivery refuses it too, before any file.
  if (!save::UsableFileName(w.prodfilename->Text())) {
    platform::MsgBox(save::kBadNameMessage);
    return;
  }
  w.saveprodfilebutton->SetEnabled(false);
  w.cancelprodfilebutton->SetEnabled(false);
  w.ChasingArrows1->SetVisible(true);
  w.statuslabel->SetText("");
  const DeliveryRequest r{w.prodfilename->Text(), w.prodfiletype->Text(), w.prodfileformat->Text(),
                          w.SeparateFiles->Value(), w.savealpha->Value()};
  Guarded([&] { return StartDelivery(r); }, [&] { EndSaveWindowUpload(w); });
}

void QuickSaveFTP(const save::QuickSaveSettings& s, const std::string& baseName) {
  class quickftpwindow& w = quickftpwindow();
  w.ChasingArrows1->SetVisible(true);  // stopped by the last delivery's error
  w.Show();
  w.SetTitle(FTPGlobals::FTPName + ": " + FTPGlobals::FTPServer);
  const DeliveryRequest r{baseName, s.fileType, s.exportSize, s.separateFiles, s.alpha};
  Guarded([&] { return StartDelivery(r); },
          [] {
            if (class quickftpwindow* shown = ExistingQuickFtpWindow()) shown->Hide();
          });
}

void CancelUpload() {
  // The session's report of the reason runs inside EndFTPSession; it leaves the delivery to
  // the clean-up, which follows even when a window failed to show the report.
  std::exception_ptr failure;
  Delivery& d = CurrentDelivery();
  d.cancelling = true;
  try {
    FTPGlobals::FTPSession->EndFTPSession(platform::kFtpCancelledByUser);
  } catch (...) {
    failure = std::current_exception();
  }
  d.cancelling = false;
  try {
    FTPGlobals::CleanUpFilesFTP();
  } catch (...) {
    // The clean-up session has started and its reports end the delivery; one that could not
    // start leaves nothing running.
    if (d.phase != DeliveryPhase::CleaningUp) EndDelivery();
    if (!failure) failure = std::current_exception();
  }
  DeleteTemporaryFiles();
  if (failure) std::rethrow_exception(failure);
}

bool ConfirmQuit() {
  if (!UploadRunning()) return true;
  platform::MessageBoxRequest ask;
  // While the upload is still connecting, nothing of this delivery is on the server yet.
  const bool sentSome =
      !CurrentDelivery().parts.empty() || FTPGlobals::FTPSession->PartMayBeOnServer();
  ask.text = sentSome ? kQuitDuringDeliveryMessage : kQuitBeforeSendingMessage;
  ask.buttons = {"Go On Sending", "Cancel and Quit"};
  ask.defaultButton = 0;
  ask.cancelButton = 0;
  if (platform::ShowMessageBox(ask) != 1) return false;
  // The delivery may have ended while the question was up.
  AbandonDelivery();
  return true;
}

void CancelTransfer(class savewindow& w) {
  // Before the first upload, after one has ended and during a clean-up there is nothing to
  // cancel, and a clean-up would delete files delivered before.
  if (!UploadRunning()) return;
  CancelUpload();
  EndSaveWindowUpload(w);
}

void InstallDelivery() {
  InstallStatusSink();
  save::FtpDelivery& hooks = save::Ftp();
  hooks.loadFavourite = LoadFavourite;
  hooks.saveFTP = SaveFTP;
  hooks.cancelTransfer = CancelTransfer;
  hooks.getDefaultFTPServer = GetDefaultFTPServer;
  hooks.quickSave = QuickSaveFTP;
  hooks.uploading = Delivering;
}

void ReleaseDelivery() {
  ReleaseAll();
  platform::SetFTPStatusFactory(nullptr);
}

}  // namespace ftp
