#include "ftp/status_sink.h"

#include "app/vxm_module.h"
#include "ftp/delivery.h"
#include "ftp/ftp_globals.h"
#include "ftp/quickftpwindow.h"
#include "platform/text.h"
#include "save/savewindow.h"

namespace {

using ftp::DeliveryPhase;

// Where the delivery started shows all its reports, whatever the quick-save setting becomes.
bool QuickMode() {
  return ftp::QuickDelivery();
}

// Ends the delivery when the report that ends it returns, however it returns: a window that
// fails to show the report must not leave the delivery running with no session.
struct EndsDelivery {
  bool armed = true;
  ~EndsDelivery() {
    if (armed) ftp::EndDelivery();
  }
};

// The status line of the active window; writing it makes the FTP Status window anew when it
// has been closed.
void StatusLine(const std::string& text) {
  if (QuickMode())
    quickftpwindow().statuslabel->SetText(text);
  else
    savewindow().statuslabel->SetText(text);
}

void HideStatusWindow() {
  if (class quickftpwindow* w = ExistingQuickFtpWindow()) {
    w->Hide();
    w->statuslabel->SetText("");
  }
}

}  // namespace

std::string FTPStatusClass::FormatBytes(int64_t n) {
  constexpr int64_t kKB = 1024, kMB = 1024 * 1024;
  if (n > kMB) {
    // Tenths of a megabyte, rounded half up, in whole numbers so that no size loses digits.
    const int64_t tenths = n / kMB * 10 + ((n % kMB) * 10 + kMB / 2) / kMB;
    return platform::FormatInt(tenths / 10) + "." + platform::FormatInt(tenths % 10) + " MB";
  }
  if (n > kKB) return platform::FormatInt(n / kKB + (n % kKB >= kKB / 2 ? 1 : 0)) + " KB";
  return platform::FormatInt(n) + " bytes";
}

bool FTPStatusClass::Current() const {
  if (ended_ || !session) return false;
  switch (ftp::CurrentDelivery().phase) {
    case DeliveryPhase::Uploading:
      return session == FTPGlobals::FTPSession.get();
    case DeliveryPhase::CleaningUp:
      return session == FTPGlobals::DeleteSession.get();
    default:
      return false;
  }
}

void FTPStatusClass::Status_FTP(const std::string& message) {
  if (Current()) StatusLine(message);
}

void FTPStatusClass::Response_FTP(const std::string&) {}

void FTPStatusClass::Progress_FTP(int64_t bytes) {
  if (!Current()) return;
  StatusLine("Sending " + platform::FormatInt(FTPGlobals::FTPCurrentFile) + " of " +
             platform::FormatInt(FTPGlobals::FTPTotalFiles) + " files: " + FormatBytes(bytes) +
             " of " + FormatBytes(VXMModule::tempsize));
}

void FTPStatusClass::Error_FTP(const std::string& message) {
  const bool current = Current();
  ended_ = true;
  if (!current) return;
  // A cancel's own report: its clean-up follows, and ends the delivery.
  const EndsDelivery end{!ftp::CurrentDelivery().cancelling};
  struct DeletesFiles {
    ~DeletesFiles() { ftp::DeleteTemporaryFiles(); }
  } deletes;
  if (QuickMode()) {
    // The window stays up with the message until "Cancel Transfer" puts it away; its arrows
    // stop, as nothing is going on any more.
    class quickftpwindow& w = quickftpwindow();
    w.statuslabel->SetText(message);
    w.ChasingArrows1->SetVisible(false);
  } else {
    class savewindow& w = savewindow();
    w.statuslabel->SetText(message);
    ftp::EndSaveWindowUpload(w);
  }
}

void FTPStatusClass::Successful_FTP(const std::string& message) {
  const bool current = Current();
  ended_ = true;
  if (!current) return;
  using namespace FTPGlobals;
  const bool lastFile = FTPCurrentFile == FTPTotalFiles;

  // The clean-up after a cancel during the first file of a pair.
  if (MYFTPCancelled && !lastFile) {
    const EndsDelivery end;
    HideStatusWindow();
    return;
  }
  // The last file stored, or the clean-up after a cancel during the last file.
  if (lastFile) {
    const EndsDelivery end;
    if (QuickMode()) {
      if (class quickftpwindow* w = ExistingQuickFtpWindow()) w->statuslabel->SetText(message);
      ftp::DeleteTemporaryFiles();
      HideStatusWindow();
    } else {
      class savewindow& w = savewindow();
      w.statuslabel->SetText(message);
      ftp::DeleteTemporaryFiles();
      if (!MYFTPCancelled) {
        w.Hide();
        w.statuslabel->SetText("");
        ftp::EndSaveWindowUpload(w);
        VXMModule::SetPSFront();
      }
    }
    return;
  }
  // The production file of a pair is whole under its part name: its alpha file follows, to the
  // same place, and puts both in place. The status line is left to the new session.
  ftp::PartLeft(FTPGlobals::FTPSession->PartName());
  const std::string alphaFile = ftp::CurrentDelivery().AlphaFile();
  FTPCurrentFile = 2;
  FTPTotalFiles = 2;
  VXMModule::tempsize = ftp::FileSize(alphaFile);
  ftp::StartUpload(alphaFile);
}

namespace ftp {

void InstallStatusSink() {
  platform::SetFTPStatusFactory([](platform::FTPSessionClass& s) {
    auto sink = std::make_unique<FTPStatusClass>();
    sink->session = &s;
    return std::unique_ptr<platform::FTPStatusClass>(std::move(sink));
  });
}

}  // namespace ftp
