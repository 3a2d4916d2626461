#pragma once
#include <memory>
#include <string>

// A real FTP server on this machine for a test or a scenario: Debian's pyftpdlib, run with
// /usr/bin/python3 on 127.0.0.1 at a free port, with one user whose home is a given folder.
// Uploads may be throttled, so that a transfer can be cancelled in its middle. The server ends
// with the object.
namespace harness {

class FtpServer {
 public:
  FtpServer();
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // Starts the server (ending one this object ran before); `uploadRate` bytes a second, 0 for
  // no limit. False with the reason in `error` when it did not come up.
  bool Start(const std::string& homeFolder, const std::string& user, const std::string& password,
             int uploadRate = 0, std::string* error = nullptr);
  void Stop();
  int Port() const { return port_; }
  // "127.0.0.1:PORT", as a favourite's server takes it.
  std::string Authority() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  int port_ = 0;
};

}  // namespace harness
