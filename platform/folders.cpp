/*
 * Finds the user's configuration folder from the environment, makes the program's own folder in
 * it, and joins folder and file names.
 */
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
  // An empty HOME counts as unset; the user database is asked next, and the root is the last
  // resort.
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the convention asks.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  std::string home = HomeFolder();
  // With a home of "/" this gives "/.config", not "//.config".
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

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const size_t folderEnd = folder.find_last_not_of('/');
  const size_t nameStart = name.find_first_not_of('/');
  // A folder of slashes alone is cut to nothing, so "/" and "b" give "/b"; "/a//" and "//b" give
  // "/a/b".
  std::string path(folder.substr(0, folderEnd == std::string_view::npos ? 0 : folderEnd + 1));
  path += '/';
  if (nameStart != std::string_view::npos) path += name.substr(nameStart);
  return path;
}

}  // namespace platform
