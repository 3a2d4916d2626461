#include "platform/ftp_session.h"

#include <utility>
#include <vector>

namespace platform {

namespace {
FTPStatusFactory& Factory() {
  static FTPStatusFactory factory;
  return factory;
}
}  // namespace

void SetFTPStatusFactory(FTPStatusFactory factory) {
  Factory() = std::move(factory);
}

struct FTPSessionClass::Impl {
  std::string server, login, password, folder, localFile;
  std::vector<std::string> names;
  std::unique_ptr<FTPStatusClass> sink;
  bool running = false;
};

FTPSessionClass::FTPSessionClass() : d_(std::make_shared<Impl>()) {
  if (Factory()) {
    d_->sink = Factory()(*this);
    if (d_->sink) d_->sink->session = this;
  }
}

FTPSessionClass::~FTPSessionClass() = default;

void FTPSessionClass::SetLoginInfo(const std::string& server, const std::string& login,
                                   const std::string& password) {
  d_->server = server;
  d_->login = login;
  d_->password = password;
}

void FTPSessionClass::SetServerDirectoryPathName(const std::string& path) {
  d_->folder = path;
}

void FTPSessionClass::SetLocalFolderItem(const std::string& filePath) {
  d_->localFile = filePath;
}

void FTPSessionClass::SetStatusReporting(bool on) {}

void FTPSessionClass::StartPutFile() {}

void FTPSessionClass::AddFileName(const std::string& remoteName) {
  d_->names.push_back(remoteName);
}

void FTPSessionClass::StartDeleteFile() {}

void FTPSessionClass::EndFTPSession(const std::string& reason) {}

bool FTPSessionClass::Running() const {
  return d_->running;
}

FTPStatusClass* FTPSessionClass::Sink() const {
  return d_->sink.get();
}

}  // namespace platform
