#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

constexpr const char* kProgramFolder = "Vexmoor PRO";

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the convention asks.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  std::string home = HomeFolder();
  if (home.empty() || home.back() != '/') home += '/';
  return home + ".config";
}

}  // namespace

std::string PreferencesFolder() {
  std::string folder = ConfigFolder();
  if (folder.back() != '/') folder += '/';
  folder += kProgramFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder + "/";
}

}  // namespace platform
