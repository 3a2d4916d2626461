#include "ftp/ftp_globals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace ftp {

namespace {

Delivery gDelivery;
// Sessions replaced while their own report may still be running: a report runs inside its
// session, so the session is released only once a new delivery starts.
std::vector<std::unique_ptr<platform::FTPSessionClass>> gEnded;
std::string gTemporaryFolder;

// A temporary folder of a run holds a file locked for as long as the run lasts: the system lets
// go of the lock when the process ends, however it ends (a kill, a crash), so a later start can
// tell a left folder from one in use.
constexpr char kFolderPrefix[] = "vexmoor-delivery-";
constexpr char kInUse[] = ".in-use";
int gInUse = -1;

std::string TemporaryBase() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : base.string();
}

// Marks a new folder of this run as in use. False when it cannot be marked, or when another
// start took it for a left one before the lock was on.
bool HoldFolder(const std::string& folder) {
  const std::string path = folder + "/" + kInUse;
  const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX) != 0 || !platform::NamesFile(path, fd)) {
    close(fd);
    return false;
  }
  if (gInUse >= 0) close(gInUse);
  gInUse = fd;
  return true;
}

void LetGoOfFolder() {
  if (gInUse >= 0) close(gInUse);
  gInUse = -1;
}

void Retire(std::unique_ptr<platform::FTPSessionClass>& session) {
  if (session) gEnded.push_back(std::move(session));
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<platform::FTPSessionClass> NewSession(const Delivery& d) {
  auto session = std::make_unique<platform::FTPSessionClass>();
  session->SetLoginInfo(d.server, d.login, d.password);
  session->SetServerDirectoryPathName(d.path);
  return session;
}

}  // namespace

Delivery& CurrentDelivery() {
  return gDelivery;
}

bool Delivering() {
  return gDelivery.phase != DeliveryPhase::Idle;
}

bool UploadRunning() {
  return gDelivery.phase == DeliveryPhase::Uploading && FTPGlobals::FTPSession &&
         FTPGlobals::FTPSession->Running() && !FTPGlobals::FTPSession->PuttingInPlace();
}

bool PuttingInPlace() {
  return gDelivery.phase == DeliveryPhase::Uploading && FTPGlobals::FTPSession &&
         FTPGlobals::FTPSession->Running() && FTPGlobals::FTPSession->PuttingInPlace();
}

bool QuickDelivery() {
  return gDelivery.quick;
}

void StartUpload(const std::string& localFile) {
  Delivery& d = gDelivery;
  Retire(FTPGlobals::FTPSession);
  FTPGlobals::FTPSession = NewSession(d);
  platform::FTPSessionClass& s = *FTPGlobals::FTPSession;
  s.SetLocalFolderItem(localFile);
  // A pair takes its names together: the production file waits whole under its part name
  // until the alpha file is whole too.
  if (d.files.size() > 1 && localFile == d.files.front()) s.KeepAsPart();
  for (size_t i = 0; i < d.parts.size() && i < d.files.size(); ++i)
    s.PlaceWithIt(d.parts[i], FileName(d.files[i]));
  s.SetStatusReporting(true);
  s.PassiveMode = true;
  d.phase = DeliveryPhase::Uploading;
  s.StartPutFile();
}

void PartLeft(const std::string& part) {
  gDelivery.parts.push_back(part);
}

int64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

void DeleteTemporaryFiles() {
  for (const std::string& file : gDelivery.files) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

void EndDelivery() {
  DeleteTemporaryFiles();
  Delivery& d = gDelivery;
  d.phase = DeliveryPhase::Idle;
  d.cancelling = false;
  d.files.clear();
  d.parts.clear();
  d.password.clear();
}

void ReleaseEndedSessions() {
  // A failed upload still deleting its part goes on until it has done so.
  std::erase_if(
      gEnded, [](const std::unique_ptr<platform::FTPSessionClass>& s) { return !s->CleaningUp(); });
}

bool StartCleanUp(bool reporting) {
  Delivery& d = gDelivery;
  // Files that have begun to take their names are past a cancel: their session puts them in
  // place, or deletes them where it cannot.
  if (FTPGlobals::FTPSession && FTPGlobals::FTPSession->PuttingInPlace()) return false;
  // What this delivery left on the server: the part of the production file of a pair, when
  // the cancel came during its alpha file, and the part of the upload that was running. An
  // upload cancelled before it sent anything leaves nothing, and needs no session.
  std::vector<std::string> names = d.parts;
  if (FTPGlobals::FTPSession && FTPGlobals::FTPSession->PartMayBeOnServer())
    names.push_back(FTPGlobals::FTPSession->PartName());
  if (names.empty()) return false;
  Retire(FTPGlobals::DeleteSession);
  FTPGlobals::DeleteSession = NewSession(d);
  platform::FTPSessionClass& s = *FTPGlobals::DeleteSession;
  s.SetStatusReporting(reporting);
  s.PassiveMode = true;
  if (!reporting) s.TimeoutSeconds = 5;
  for (const std::string& name : names) s.AddFileName(name);
  d.phase = DeliveryPhase::CleaningUp;
  s.StartDeleteFile();
  return true;
}

std::string TemporaryFolder() {
  if (!gTemporaryFolder.empty() && std::filesystem::is_directory(gTemporaryFolder))
    return gTemporaryFolder;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // mkdtemp makes the folder with mode 0700 under a name no one else can have taken.
    std::string pattern = TemporaryBase() + "/" + kFolderPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) break;
    if (HoldFolder(pattern)) return gTemporaryFolder = pattern + "/";
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
  }
  return gTemporaryFolder = "";
}

void RemoveLeftTemporaryFolders() {
  const std::string base = TemporaryBase();
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  const std::string prefix = kFolderPrefix;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string folder = base + "/" + name;
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    // A folder with no mark is left alone: one being made, or one of a version that made none.
    const int fd = platform::LockLeftFile(folder + "/" + kInUse);
    if (fd < 0) continue;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    close(fd);
  }
  closedir(dir);
}

void AbandonDelivery() {
  if (!UploadRunning()) return;
  FTPGlobals::FTPSession->SetStatusReporting(false);
  FTPGlobals::FTPSession->EndFTPSession(platform::kFtpCancelledByUser);
  FTPGlobals::MYFTPCancelled = true;
  if (!StartCleanUp(false)) EndDelivery();
  DeleteTemporaryFiles();
}

void ReleaseAll() {
  AbandonDelivery();
  // The partial files of a cancelled or failed delivery are worth a short wait, shared by every
  // clean-up still running; a server that does not answer is left as it is.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto wait = [&](platform::FTPSessionClass* s) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (s && left.count() > 0) s->WaitForWork(static_cast<int>(left.count()));
  };
  if (gDelivery.phase == DeliveryPhase::CleaningUp) wait(FTPGlobals::DeleteSession.get());
  if (FTPGlobals::FTPSession && FTPGlobals::FTPSession->CleaningUp())
    wait(FTPGlobals::FTPSession.get());
  for (const auto& s : gEnded)
    if (s->CleaningUp()) wait(s.get());
  // Destroying a session ends its transfer without a report.
  FTPGlobals::FTPSession.reset();
  FTPGlobals::DeleteSession.reset();
  gEnded.clear();
  EndDelivery();
  gDelivery = {};
  FTPGlobals::FTPTotalFiles = FTPGlobals::FTPCurrentFile = 0;
  FTPGlobals::MYFTPCancelled = false;
  for (std::string* text :
       {&FTPGlobals::FTPServer, &FTPGlobals::FTPServerPath, &FTPGlobals::FTPLoginID,
        &FTPGlobals::FTPPassword, &FTPGlobals::FTPName})
    text->clear();
  if (!gTemporaryFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(gTemporaryFolder, ec);
    gTemporaryFolder.clear();
  }
  LetGoOfFolder();
}

}  // namespace ftp

namespace FTPGlobals {

void CleanUpFilesFTP() {
  MYFTPCancelled = true;
  if (!ftp::StartCleanUp(true)) ftp::EndDelivery();
}

}  // namespace FTPGlobals
