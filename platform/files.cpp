#include "platform/files.h"

#include "platform/observers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <utility>
#include <vector>

namespace platform {

namespace {

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ObserverList<const std::string&> gWriteObservers;

}  // namespace

std::string DescribeWriteError(int err, const std::string& target) {
  switch (err) {
    case ENOENT:
      return "The folder for \"" + target + "\" does not exist.";
    case EACCES:
    case EPERM:
      return "There is no permission to write \"" + target + "\".";
    case ENOSPC:
    case EDQUOT:
      return "The disk is full; \"" + target + "\" could not be written.";
    case EROFS:
      return "The disk is read-only; \"" + target + "\" could not be written.";
    case EISDIR:
      return "\"" + target + "\" is a folder, not a file.";
    case ENOTDIR:
      return "The folder for \"" + target + "\" does not exist.";
    default:
      return "\"" + target + "\" could not be written: " + std::strerror(err) + ".";
  }
}

int AddFileWriteObserver(std::function<void(const std::string& path)> observer) {
  return gWriteObservers.Add(std::move(observer));
}

void RemoveFileWriteObserver(int id) {
  gWriteObservers.Remove(id);
}

namespace {

// Who may read and write the file once it is written.
enum class Access { Usual, OwnerOnly };

bool WriteReplacingAs(const std::string& target, Access access,
                      const std::function<bool(const std::string& tempPath)>& writer,
                      std::string* error) {
  // A file the user made read-only is not replaced behind their back, though the rename
  // could do it: editors refuse a locked file.
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    if (error) *error = "\"" + target + "\" is locked, so it could not be replaced.";
    return false;
  }
  const size_t slash = target.find_last_of('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = Folder(target) + "/." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    if (error) *error = DescribeWriteError(errno, target);
    return false;
  }
  // mkstemp makes the file private, so a private file is so before its first byte is in it;
  // any other gets the mode a new file of the user's would have.
  if (access == Access::Usual) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  close(fd);
  bool ok = false;
  std::string why;
  try {
    ok = writer(temp);
    if (!ok) why = "\"" + target + "\" could not be written.";
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (ok) {
    // Make sure the bytes are on the disk before the rename makes them the file.
    const int f = open(temp.c_str(), O_RDONLY);
    if (f >= 0) {
      if (fsync(f) != 0) {
        ok = false;
        why = DescribeWriteError(errno, target);
      }
      close(f);
    }
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    why = DescribeWriteError(errno, target);
  }
  if (!ok) {
    std::remove(temp.c_str());
    if (error) *error = why;
    return false;
  }
  gWriteObservers.Notify(target);
  return true;
}

// Writes the bytes into the temporary file; a failure names its cause (a full disk shows at
// the write or at the close).
bool WriteBytes(const std::string& temp, const std::string& bytes, const std::string& target) {
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) throw std::runtime_error(DescribeWriteError(errno, target));
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed)
    throw std::runtime_error(DescribeWriteError(wrote ? errno : writeError, target));
  return true;
}

// Writes the file's bytes whole or not at all.
bool WriteBytesReplacing(const std::string& target, Access access, const std::string& bytes,
                         std::string* error) {
  return WriteReplacingAs(
      target, access, [&](const std::string& temp) { return WriteBytes(temp, bytes, target); },
      error);
}

}  // namespace

bool WriteReplacing(const std::string& target,
                    const std::function<bool(const std::string& tempPath)>& writer,
                    std::string* error) {
  return WriteReplacingAs(target, Access::Usual, writer, error);
}

bool WriteFileReplacing(const std::string& target, const std::string& bytes, std::string* error) {
  return WriteBytesReplacing(target, Access::Usual, bytes, error);
}

bool WritePrivateFileReplacing(const std::string& target, const std::string& bytes,
                               std::string* error) {
  return WriteBytesReplacing(target, Access::OwnerOnly, bytes, error);
}

}  // namespace platform
