#pragma once
#include <cstdint>
#include <string>

#include "platform/ftp_session.h"

// The status sink of every FTP session: it shows each report in the active status window (the
// FTP Status window while quick save is on, the save window otherwise, chosen anew at every
// report), sends the separate alpha file after the production file, and ends the delivery.
// Reports of a session the delivery no longer waits for (one that has ended, or was replaced)
// are ignored.
class FTPStatusClass : public platform::FTPStatusClass {
 public:
  void Error_FTP(const std::string& message) override;
  void Progress_FTP(int64_t bytes) override;
  void Successful_FTP(const std::string& message) override;
  void Response_FTP(const std::string& text) override;
  void Status_FTP(const std::string& message) override;

  // A byte count as the progress line shows it: "1024 bytes", "1 KB", "1.0 MB".
  static std::string FormatBytes(int64_t bytes);

 private:
  // Whether this is a report the delivery is waiting for.
  bool Current() const;
  bool ended_ = false;
};

namespace ftp {
// Makes every new session report to an FTPStatusClass (start-up).
void InstallStatusSink();
}  // namespace ftp
