#include "shell/update_check.h"

#include "app/app.h"
#include "app/build_info.h"
#include "palette/mainwindow.h"
#include "platform/http.h"
#include "platform/text.h"
#include "shell/webmessage_window.h"

std::string UpdatePageAddress() {
  if (Build().UpdateServer.empty()) return {};
  return "http://" + Build().UpdateServer + "/mac2x.html";
}

void StartUpdateCheck() {
  const std::string address = UpdatePageAddress();
  if (address.empty()) return;
  mainwindow().TCPSocket1->Get(address);
}

void UpdatePageReceived(const std::string&, int status, const std::string& content) {
  // An error page is not the version page, whatever its text.
  if (status < 200 || status > 299) return;
  TheApp().webversion = content;
  if (platform::StrEq(Build().ShortVersion, content)) return;
  // The text goes into an address and onto the screen: only a plain version number will do.
  if (content.size() < 10 && IsPlainVersionText(content)) webmessagewindow().SetVisible(true);
}

bool IsPlainVersionText(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string DownloadAddress(const std::string& version) {
  if (Build().UpdateServer.empty() || !IsPlainVersionText(version)) return {};
  return "http://" + Build().UpdateServer + "/download/VXMPro" + version + ".dmg";
}
