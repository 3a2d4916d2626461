#pragma once
#include <string>

// What the build says about the running program: its version texts, whether it is a
// pre-release, and the maker's addresses. The values come from the build settings (CMake cache
// variables VXM_UPDATE_SERVER, VXM_WEB_SITE, VXM_SUPPORT_ADDRESS, VXM_NON_RELEASE_VERSION);
// tests may change them.
struct BuildInfo {
  std::string ShortVersion;    // "2.0"
  std::string LongVersion;     // "2.0.0"
  int NonReleaseVersion = 0;   // not 0: a pre-release build, which asks for no update
  std::string UpdateServer;    // host name, and ":port" if not 80; empty: no update check
  std::string WebSite;         // the maker's web site; empty: messages name "our web site"
  std::string SupportAddress;  // the support e-mail address; empty: messages name the web site
};

BuildInfo& Build();
