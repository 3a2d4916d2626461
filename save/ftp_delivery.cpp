#include "save/ftp_delivery.h"

namespace save {

FtpDelivery& Ftp() {
  static FtpDelivery delivery;
  return delivery;
}

void GetDefaultFTPServer() {
  if (Ftp().getDefaultFTPServer) Ftp().getDefaultFTPServer();
}

bool Uploading() {
  return Ftp().uploading && Ftp().uploading();
}

}  // namespace save
