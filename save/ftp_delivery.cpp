/*
 * Keeps the one set of FTP hooks that all callers share.
 */
#include "save/ftp_delivery.h"

namespace save {

FtpDelivery& Ftp() {
  static FtpDelivery delivery;
  return delivery;
}

bool GetDefaultFTPServer() {
  // Tested first because calling an empty std::function throws.
  return Ftp().getDefaultFTPServer && Ftp().getDefaultFTPServer();
}

bool Uploading() {
  return Ftp().uploading && Ftp().uploading();
}

}  // namespace save
