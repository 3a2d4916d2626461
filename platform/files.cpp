#include "platform/files.h"

#include "platform/observers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool WriteReplacing(const std::string& target,
                    const std::function<bool(const std::string& tempPath)>& writer,
                    std::string* error) {
  const size_t slash = target.find_last_of('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = Folder(target) + "/." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    if (error) *error = DescribeWriteError(errno, target);
    return false;
  }
  // mkstemp makes the file private; give it the mode a new file of the user's would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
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

bool WriteFileReplacing(const std::string& target, const std::string& bytes, std::string* error) {
  return WriteReplacing(
      target,
      [&](const std::string& temp) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return false;
        const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        const bool closed = std::fclose(f) == 0;
        return wrote && closed;
      },
      error);
}

}  // namespace platform
