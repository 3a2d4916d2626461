#include "platform/files.h"

#include "platform/file_items.h"
#include "platform/observers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace platform {

bool NamesFile(const std::string& path, int fd) {
  struct stat named, held;
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

int LockLeftFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat held;
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(path, fd))
    return fd;
  close(fd);
  return -1;
}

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
    case ENAMETOOLONG:
      return "\"" + target + "\" could not be written: its name is too long for the disk.";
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

constexpr int kMaxLinks = 40;  // as the system counts them before it gives up (ELOOP)

// The file a path names: a link is followed, so that the file it leads to is replaced and the
// link stays a link. A link that leads nowhere yet gives the path it leads to.
bool FollowLinks(const std::string& path, std::string& file, int& err) {
  file = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = readlink(file.c_str(), to.data(), to.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    to.resize(static_cast<size_t>(n));
    file = !to.empty() && to[0] == '/' ? to : Folder(file) + "/" + to;
  }
  err = ELOOP;
  return false;
}

// Temporary files are named ".NAME.vexmoor-XXXXXX" beside their target, XXXXXX six letters or
// digits: a name no other program makes, so that a save takes nothing for a left-over of its own
// that another program or the user made (rsync's ".NAME.XXXXXX" in progress, a ".NAME.backup").
// A long NAME is cut short, at the start of a character, so that wherever the target's name
// is within the system's limit, so is its temporary file's.
constexpr char kMarker[] = ".vexmoor-";
constexpr size_t kTagLength = 6;

// All of a temporary name of the target `base` but its tag.
std::string TemporaryStem(const std::string& base) {
  const size_t room = NAME_MAX - 1 - (sizeof kMarker - 1) - kTagLength;
  size_t keep = std::min(base.size(), room);
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;  // not inside a character of several bytes
  return "." + base.substr(0, keep) + kMarker;
}

std::string TemporaryName(const std::string& stem) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string tag(kTagLength, 'x');
  for (char& c : tag) c = kLetters[random() % (sizeof kLetters - 1)];
  return stem + tag;
}

bool IsTemporaryOf(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + kTagLength || name.compare(0, stem.size(), stem) != 0)
    return false;
  return std::all_of(name.begin() + stem.size(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A save that was killed, or a machine that went down, may have left a named temporary file of
// this target behind. Each temporary file is locked while its save runs, so one of this user's
// that can be locked has no save any more and goes; another save of the same target keeps its
// own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string stem = TemporaryStem(base);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOf(name, stem)) continue;
    const std::string path = folder + "/" + name;
    const int fd = LockLeftFile(path);
    if (fd < 0) continue;
    unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// The temporary file of one save: unnamed while it is written where the system allows it, so
// that a save killed midway leaves nothing; else named and locked from the start.
struct TemporaryFile {
  int fd = -1;
  std::string path;  // empty while the file has no name
  ~TemporaryFile() {
    if (fd < 0) return;
    if (!path.empty() && NamesFile(path, fd)) unlink(path.c_str());
    close(fd);
  }
};

// Takes a save's lock on its temporary file. Where it cannot be taken the save fails: an
// unlocked temporary file may be taken by another save for a killed one's and removed.
bool Lock(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Makes the temporary file in `folder`; `mode` is the mode of a new file (the umask applies).
bool CreateTemporary(const std::string& folder, const std::string& base, mode_t mode, bool unnamed,
                     TemporaryFile& temp, int& err) {
  if (unnamed) {
    temp.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (temp.fd >= 0) {
      // Locked now, so that once it has its name another save does not take it for stale.
      if (Lock(temp.fd)) return true;
      err = errno;
      return false;
    }
    // Where the folder's file system cannot make an unnamed file, make a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      err = errno;
      return false;
    }
  }
  const std::string stem = TemporaryStem(base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + "/" + TemporaryName(stem);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      err = errno;
      return false;
    }
    // Until it is locked another save may take the new file for stale and remove it; once it is
    // locked none does. So it is locked, and then its name is checked: a file removed in
    // between is given up for another.
    if (!Lock(fd)) {
      err = errno;
      if (NamesFile(path, fd)) unlink(path.c_str());
      close(fd);
      return false;
    }
    if (NamesFile(path, fd)) {
      temp.fd = fd;
      temp.path = path;
      return true;
    }
    close(fd);
  }
  err = EEXIST;
  return false;
}

// Gives an unnamed temporary file its name beside the target, so that it can be renamed over
// it (a rename cannot take an unnamed file). False when the system cannot name it.
bool NameTemporary(const std::string& folder, const std::string& base, TemporaryFile& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd);
  const std::string stem = TemporaryStem(base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + "/" + TemporaryName(stem);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(temp.fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
      temp.path = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A file's new name is on the disk only once its folder is. A folder this user may not read
// cannot be synced, and some file systems sync their folders with their files (EINVAL).
bool SyncFolder(const std::string& folder, int& err) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  err = errno;
  close(fd);
  return synced;
}

// Where no new file can take the old one's place (a folder the user may not write, a shared
// folder where only a file's owner may replace it), or a new one would lose what the old one
// has (its other names, extended attributes it cannot be given), but the file itself may be
// written, its bytes are written over the old ones. It stays the same file (owner, mode, links),
// but is no longer replaced whole: a save cut short leaves it part new and part old. The space is
// reserved first where the file system can, so that a full disk refuses the save before an
// old byte is overwritten.
bool WriteInPlace(const std::string& target, const std::string& file, Access access,
                  const std::string& bytes, std::string& why) {
  const int fd = open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = DescribeWriteError(errno, target);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EACCES;
  }
  // A private file is private before its first new byte is in it.
  if (ok && access == Access::OwnerOnly && (st.st_mode & 077) != 0) ok = fchmod(fd, 0600) == 0;
  if (ok && !bytes.empty() && fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0)
    ok = errno != ENOSPC && errno != EDQUOT;
  ok = ok && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
       fsync(fd) == 0;
  if (!ok) why = DescribeWriteError(errno, target);
  close(fd);
  return ok;
}

// The access ACL, as the system keeps it among a file's extended attributes.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// One extended attribute's value; false (errno says why) when it cannot be read.
bool ReadAttribute(const std::string& file, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = lgetxattr(file.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = lgetxattr(file.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile: asked again
  }
}

// Gives the new file `fd` the extended attributes of the file it replaces: the user's own
// ("user.comment", a tag), a security label, and the access ACL, which names who else may
// read or write it and holds the group's rights (its mask). A private file gets no access for
// others: the ACL is not given to it. False when one of them cannot be read or given (a file
// system that keeps them for the old file but not for this one, a label only the system may
// set): then the old file is written in place, and keeps them all.
bool CopyExtendedAttributes(const std::string& file, int fd, Access access) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = llistxattr(file.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them: nothing to keep
    if (size == 0) return true;
    names.resize(static_cast<size_t>(size));
    const ssize_t got = llistxattr(file.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: asked again
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (access == Access::OwnerOnly && std::strcmp(name, kAccessAcl) == 0) continue;
    if (!ReadAttribute(file, name, value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (fsetxattr(fd, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

enum class Outcome { Done, Failed, TryNamed, TryInPlace };

// A rename's failure in plain words: the folder is there (the temporary file was made in it),
// so what failed is the new file taking its name.
std::string DescribeRenameError(int err, const std::string& target) {
  if (err == ENOSPC || err == EDQUOT || err == EROFS || err == ENAMETOOLONG)
    return DescribeWriteError(err, target);
  return "\"" + target + "\" could not be written: the new file made beside it could not take " +
         "its name (" + std::strerror(err) + ").";
}

std::string BaseName(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The new file of one attempt at the replace, whole and named beside the file, not yet in its
// place; `unnamed` chooses the unnamed temporary file while it is written.
Outcome PrepareReplacement(const std::string& target, const std::string& file, Access access,
                           const std::string& bytes, bool unnamed, TemporaryFile& temp,
                           std::string& why) {
  const std::string folder = Folder(file);
  const std::string base = BaseName(file);
  struct stat existing;
  const bool replacing = stat(file.c_str(), &existing) == 0;
  // A private file is so before its first byte is in it, and so is a file that replaces
  // another, until it has that file's mode; a new file gets the mode a new file of the user's
  // would have.
  const mode_t createMode = access == Access::OwnerOnly || replacing ? 0600 : 0666;
  int err = 0;
  if (!CreateTemporary(folder, base, createMode, unnamed, temp, err)) {
    if (replacing && (err == EACCES || err == EPERM)) return Outcome::TryInPlace;
    why = DescribeWriteError(err, target);
    return Outcome::Failed;
  }
  if (replacing) {
    // The new file keeps the owner (where this process may give it) and the mode of the old.
    struct stat made;
    if (fstat(temp.fd, &made) == 0 &&
        (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)) {
      if (fchown(temp.fd, existing.st_uid, existing.st_gid) != 0)
        (void)!fchown(temp.fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    fchmod(temp.fd, access == Access::OwnerOnly ? 0600 : existing.st_mode & 07777);
    // Before the new file takes the name; where they cannot all go with it, the old file is
    // written over, so that none is lost.
    if (!CopyExtendedAttributes(file, temp.fd, access)) return Outcome::TryInPlace;
  }
  // The bytes go through the descriptor the file was made with, and are on the disk before the
  // rename makes them the file.
  if (!WriteAll(temp.fd, bytes) || fsync(temp.fd) != 0) {
    why = DescribeWriteError(errno, target);
    return Outcome::Failed;
  }
  if (temp.path.empty() && !NameTemporary(folder, base, temp)) return Outcome::TryNamed;
  return Outcome::Done;
}

// The prepared new file takes the file's name.
Outcome TakeName(const std::string& target, const std::string& file, TemporaryFile& temp,
                 std::string& why) {
  const bool replacing = access(file.c_str(), F_OK) == 0;
  if (std::rename(temp.path.c_str(), file.c_str()) != 0) {
    if (replacing && (errno == EACCES || errno == EPERM)) return Outcome::TryInPlace;
    why = DescribeRenameError(errno, target);
    return Outcome::Failed;
  }
  temp.path.clear();  // it is the file now
  return Outcome::Done;
}

// One attempt at the replace; `unnamed` chooses the unnamed temporary file.
Outcome ReplaceThrough(const std::string& target, const std::string& file, Access access,
                       const std::string& bytes, bool unnamed, std::string& why) {
  TemporaryFile temp;
  Outcome outcome = PrepareReplacement(target, file, access, bytes, unnamed, temp, why);
  if (outcome == Outcome::Done) outcome = TakeName(target, file, temp, why);
  int err = 0;
  if (outcome == Outcome::Done && !SyncFolder(Folder(file), err)) {
    why = DescribeWriteError(err, target);
    return Outcome::Failed;
  }
  return outcome;
}

// Why a whole-file write of `target` would be refused before anything is written (no such
// folder, a folder in its place, locked, no permission); "" when none is known. `file` is
// where its links lead and `existing` its state, when `exists`.
std::string Refusal(const std::string& target, std::string& file, struct stat& existing,
                    bool& exists) {
  int err = 0;
  if (!FollowLinks(target, file, err)) return DescribeWriteError(err, target);
  exists = stat(file.c_str(), &existing) == 0;
  if (!exists) {
    if (access(Folder(file).c_str(), F_OK) != 0) return DescribeWriteError(errno, target);
    return {};
  }
  if (S_ISDIR(existing.st_mode)) return DescribeWriteError(EISDIR, target);
  // A file the user made read-only is not replaced behind their back, though the rename
  // could do it: editors refuse a locked file.
  if (S_ISREG(existing.st_mode) && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return "\"" + target + "\" is locked, so it could not be replaced.";
  // Nor is a file this user may not write (another's, say, in a shared folder), as the
  // system would refuse a write to it: the rename could replace it, not write it.
  if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
    return DescribeWriteError(errno, target);
  return {};
}

// A file written into a group: its new file whole beside it (none where it is to be written
// in place), and, once the group puts it in place, what gives it back its earlier contents.
struct GroupItem {
  std::string target, file;
  Access access = Access::Usual;
  std::string bytes;
  TemporaryFile temp;  // none: written in place
  // Once in place: a second name of the earlier file, or its bytes where no such name could be
  // made (and those of a file written in place); `existed` false when there was none.
  bool placed = false, existed = false, inPlace = false;
  std::string backup, earlier;
};

}  // namespace

struct FileWriteGroup::State {
  std::vector<std::unique_ptr<GroupItem>> items;
};

namespace {

thread_local FileWriteGroup::State* gGroup = nullptr;

// Puts one file of a group in place, keeping what gives the file its earlier contents back.
bool Place(GroupItem& item, std::string& why) {
  struct stat st;
  item.existed = stat(item.file.c_str(), &st) == 0;
  if (item.temp.fd >= 0) {
    if (item.existed) {
      // The earlier file keeps a second name until the whole group is in place.
      const std::string folder = Folder(item.file);
      const std::string stem = TemporaryStem(BaseName(item.file));
      for (int attempt = 0; attempt < 100 && item.backup.empty(); ++attempt) {
        const std::string path = folder + "/" + TemporaryName(stem);
        if (link(item.file.c_str(), path.c_str()) == 0)
          item.backup = path;
        else if (errno != EEXIST)
          break;
      }
      if (item.backup.empty() && !ReadWholeFile(item.file, item.earlier, &why)) return false;
    }
    const Outcome outcome = TakeName(item.target, item.file, item.temp, why);
    if (outcome == Outcome::Done) return item.placed = true;
    if (outcome == Outcome::Failed) return false;
    // A shared folder where only a file's owner may replace it: written in place instead.
    if (!item.backup.empty()) unlink(item.backup.c_str());
    item.backup.clear();
  }
  if (item.existed && item.earlier.empty() && !ReadWholeFile(item.file, item.earlier, &why))
    return false;
  item.inPlace = true;
  return item.placed = WriteInPlace(item.target, item.file, item.access, item.bytes, why);
}

// Gives a placed file of a group its earlier contents back; false when it cannot.
bool GiveBack(GroupItem& item) {
  std::string why;
  if (!item.backup.empty()) return std::rename(item.backup.c_str(), item.file.c_str()) == 0;
  if (!item.existed) return unlink(item.file.c_str()) == 0;
  if (item.inPlace) return WriteInPlace(item.target, item.file, item.access, item.earlier, why);
  return ReplaceThrough(item.target, item.file, item.access, item.earlier, false, why) ==
         Outcome::Done;
}

// Writes the file's bytes whole or not at all; into the open group, if there is one.
bool WriteBytesReplacing(const std::string& target, Access access, const std::string& bytes,
                         std::string* error) {
  std::string file;
  struct stat existing;
  bool exists = false;
  if (std::string refusal = Refusal(target, file, existing, exists); !refusal.empty()) {
    if (error) *error = refusal;
    return false;
  }
  // A file of several names (hard links) is written in place, so that every name sees the new
  // contents: a new file would take only the one name saved.
  const bool linked = exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1;
  RemoveStaleTemporaries(Folder(file), BaseName(file));
  std::string why;
  if (gGroup) {
    // Made whole beside the file now; the group puts it in place with the others.
    auto item = std::make_unique<GroupItem>();
    Outcome outcome = linked
                          ? Outcome::TryInPlace
                          : PrepareReplacement(target, file, access, bytes, true, item->temp, why);
    if (outcome == Outcome::TryNamed) {
      item = std::make_unique<GroupItem>();
      outcome = PrepareReplacement(target, file, access, bytes, false, item->temp, why);
    }
    if (outcome == Outcome::Failed) {
      if (error) *error = why;
      return false;
    }
    if (outcome == Outcome::TryInPlace) item = std::make_unique<GroupItem>();
    item->target = target;
    item->file = file;
    item->access = access;
    item->bytes = bytes;
    gGroup->items.push_back(std::move(item));
    return true;
  }
  Outcome outcome =
      linked ? Outcome::TryInPlace : ReplaceThrough(target, file, access, bytes, true, why);
  if (outcome == Outcome::TryNamed)
    outcome = ReplaceThrough(target, file, access, bytes, false, why);
  if (outcome == Outcome::TryInPlace)
    outcome = WriteInPlace(target, file, access, bytes, why) ? Outcome::Done : Outcome::Failed;
  if (outcome != Outcome::Done) {
    if (error) *error = why;
    return false;
  }
  gWriteObservers.Notify(target);
  return true;
}

}  // namespace

std::string KeepDamagedCopy(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  // A copy, not a second name: the sound file is written in place of a file with two names.
  std::string damaged;
  if (!ReadWholeFile(path, damaged, error)) return "";
  for (int n = 1; n <= 100; ++n) {
    const std::string copy =
        path + (n == 1 ? " (damaged)" : " (damaged " + std::to_string(n) + ")");
    std::error_code ec;
    if (fs::copy_file(path, copy, fs::copy_options::none, ec)) return copy;
    if (ec != std::errc::file_exists) {
      if (error) *error = DescribeWriteError(ec.value(), copy);
      return "";
    }
    // The same damaged file kept before (its sound one could not be written): not again.
    std::string kept;
    if (ReadWholeFile(copy, kept) && kept == damaged) return copy;
  }
  if (error) *error = DescribeWriteError(EEXIST, path);
  return "";
}

bool WriteFileReplacing(const std::string& target, const std::string& bytes, std::string* error) {
  return WriteBytesReplacing(target, Access::Usual, bytes, error);
}

bool WritePrivateFileReplacing(const std::string& target, const std::string& bytes,
                               std::string* error) {
  return WriteBytesReplacing(target, Access::OwnerOnly, bytes, error);
}

std::string WriteRefusal(const std::string& target) {
  std::string file;
  struct stat existing;
  bool exists = false;
  std::string why = Refusal(target, file, existing, exists);
  // A missing folder fails the first write, before anything is in place.
  return exists ? why : std::string();
}

FileWriteGroup::FileWriteGroup() : state_(std::make_unique<State>()), outer_(gGroup) {
  gGroup = state_.get();
}

FileWriteGroup::~FileWriteGroup() {
  if (gGroup == state_.get()) gGroup = outer_;
}

bool FileWriteGroup::Commit(std::string* error) {
  if (gGroup == state_.get()) gGroup = outer_;
  std::vector<std::unique_ptr<GroupItem>> items = std::move(state_->items);
  std::string why;
  size_t placed = 0;
  while (placed < items.size() && Place(*items[placed], why)) ++placed;
  if (placed < items.size()) {
    // One could not take its name: those before it get their earlier contents back.
    std::vector<std::string> names, kept;
    for (const auto& item : items) names.push_back("\"" + item->target + "\"");
    for (size_t i = placed; i-- > 0;)
      if (!GiveBack(*items[i])) kept.push_back("\"" + items[i]->target + "\"");
    // One written in place may hold some or all of its new bytes though its write failed.
    GroupItem& failed = *items[placed];
    if ((failed.placed || (failed.inPlace && failed.existed)) && !GiveBack(failed))
      kept.push_back("\"" + failed.target + "\"");
    std::string text = why;
    if (kept.empty()) {
      text += "  Neither " + names.front();
      for (size_t i = 1; i < names.size(); ++i) text += " nor " + names[i];
      text += " was changed.";
    } else {
      for (const std::string& name : kept)
        text += "  " + name + " holds the new file: its earlier contents could not be put back.";
    }
    if (error) *error = text;
    for (const auto& item : items)
      if (!item->backup.empty()) unlink(item->backup.c_str());
    return false;
  }
  for (const auto& item : items)
    if (!item->backup.empty()) unlink(item->backup.c_str());
  int err = 0;
  for (const auto& item : items) {
    if (!SyncFolder(Folder(item->file), err)) {
      if (error) *error = DescribeWriteError(err, item->target);
      return false;
    }
  }
  for (const auto& item : items) gWriteObservers.Notify(item->target);
  return true;
}

}  // namespace platform
