#pragma once
#include <string>

// The update check: once per launch the update server is asked for the page whose whole text is
// the newest version number; when it differs from the running version, the update notice shows.

// "http://" + server + "/mac2x.html"; empty when the build names no update server.
std::string UpdatePageAddress();
// Start-up's last step: asks the palette's socket for the update page (its page-received event
// comes back through the palette's entry point updatePageReceived). With no update server
// nothing is sent.
void StartUpdateCheck();
// The palette socket's page-received event: acts only on an HTTP status of 2xx; keeps the text
// in webversion and shows the notice when the text differs from the running version (letter
// case ignored), is under 10 characters and is a plain version text.
void UpdatePageReceived(const std::string& url, int status, const std::string& content);
// Letters, digits, ".", "-" and "_", at least one of them.
bool IsPlainVersionText(const std::string& text);
// "http://" + server + "/download/VXMPro" + version + ".dmg"; empty unless the version is a
// plain version text and a server is set.
std::string DownloadAddress(const std::string& version);
