#include "platform/file_items.h"

#include <sys/stat.h>

#include <filesystem>

namespace platform {

namespace {

bool Stat(const std::string& path, struct stat* st) {
  return !path.empty() && ::stat(path.c_str(), st) == 0;
}

}  // namespace

bool FolderExists(const std::string& path) {
  struct stat st {};
  return Stat(path, &st) && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return Stat(path, &st) && !S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (Stat(a, &sa) && Stat(b, &sb)) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a.empty() || b.empty()) return false;
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

}  // namespace platform
