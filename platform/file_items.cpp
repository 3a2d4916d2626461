/*
 * Answers questions about paths and reads whole files into memory. Each call asks the file system
 * afresh and nothing is kept between calls, so an answer may be out of date by the time the caller
 * acts on it. Failures come back as false or an empty string; only ReadWholeFile can also say why.
 */
#include "platform/file_items.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// A size in the words a message uses: "4 MB", "64 KB", "300 bytes".
std::string SizeText(size_t bytes) {
  // Only exact multiples take the larger unit: 65536 gives "64 KB", but 1536 stays "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error,
                   size_t maxBytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "\"" + path + "\" could not be opened: " + std::strerror(errno) + ".";
    return false;
  }
  // A file over the limit is refused whole: a part of it would pass for the file.
  bool tooLarge = false;
  char buffer[65536];
  size_t got;
  while (!tooLarge && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // The size never passes maxBytes, so this subtraction cannot wrap; a file of exactly maxBytes
    // is still accepted.
    if (got > maxBytes - bytes.size())
      tooLarge = true;
    else
      bytes.append(buffer, got);
  }
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (tooLarge || failed) {
    bytes.clear();
    if (error)
      *error = tooLarge ? "\"" + path + "\" is larger than " + SizeText(maxBytes) +
                              ", too large to be read."
                        : "\"" + path + "\" could not be read.";
    return false;
  }
  return true;
}

bool MakeOwnersAlone(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if ((st.st_mode & 077) == 0) return true;
  // The mask keeps only the owner's bits: 0644 becomes 0600, 0755 becomes 0700.
  return chmod(path.c_str(), st.st_mode & 0700) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so one that leads nowhere still counts as existing.
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderWritable(const std::string& path) {
  // Making a file in a folder takes search permission as well as write.
  return FolderExists(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (!a.empty() && !b.empty() && stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a.empty() || b.empty()) return false;
  // Compares text only, without the disk: "a/../b" equals "b", but a relative path never equals an
  // absolute one.
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

std::string FileIdentity(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace platform
