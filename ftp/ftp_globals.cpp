#include "ftp/ftp_globals.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ftp {

namespace {

Delivery gDelivery;
// Sessions replaced while their own report may still be running: a report runs inside its
// session, so the session is released only once a new delivery starts.
std::vector<std::unique_ptr<platform::FTPSessionClass>> gEnded;
std::string gTemporaryFolder;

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
  return gDelivery.phase == DeliveryPhase::Uploading && FTPGlobals::FTPSession;
}

void StartUpload(const std::string& localFile) {
  Delivery& d = gDelivery;
  Retire(FTPGlobals::FTPSession);
  FTPGlobals::FTPSession = NewSession(d);
  platform::FTPSessionClass& s = *FTPGlobals::FTPSession;
  s.SetLocalFolderItem(localFile);
  s.SetStatusReporting(true);
  s.PassiveMode = true;
  d.started.push_back(FileName(localFile));
  d.phase = DeliveryPhase::Uploading;
  s.StartPutFile();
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
  d.started.clear();
  d.password.clear();
}

void ReleaseEndedSessions() {
  gEnded.clear();
}

std::string TemporaryFolder() {
  if (!gTemporaryFolder.empty() && std::filesystem::is_directory(gTemporaryFolder))
    return gTemporaryFolder;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp makes the folder with mode 0700 under a name no one else can have taken.
  std::string pattern = (base / "vexmoor-delivery-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return gTemporaryFolder = "";
  return gTemporaryFolder = pattern + "/";
}

void ReleaseAll() {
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
}

}  // namespace ftp

namespace FTPGlobals {

void CleanUpFilesFTP() {
  ftp::Delivery& d = ftp::CurrentDelivery();
  MYFTPCancelled = true;
  if (d.started.empty()) {
    ftp::EndDelivery();
    return;
  }
  ftp::Retire(DeleteSession);
  DeleteSession = ftp::NewSession(d);
  platform::FTPSessionClass& s = *DeleteSession;
  s.SetStatusReporting(true);
  s.PassiveMode = true;
  for (const std::string& name : d.started) s.AddFileName(name);
  d.phase = ftp::DeliveryPhase::CleaningUp;
  s.StartDeleteFile();
}

}  // namespace FTPGlobals
