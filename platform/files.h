#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The longest file name, in bytes, that disks and FTP servers take.
inline constexpr size_t kMaxFileNameBytes = 255;

// Whether `path` names the file open as `fd` (the same file; a link at `path` is not followed).
bool NamesFile(const std::string& path, int fd);
// A file that marks work in progress is held locked (flock) while the work lasts; the system
// lets go of the lock when the process ends, however it ends. When `path` is a regular file of
// this user that no one holds locked (its work was killed), it is opened and locked, and the
// open file is given back for the caller to remove what it marks before closing it; otherwise
// -1.
int LockLeftFile(const std::string& path);

// Plain words for a failed write of `target` with the system's error number.
std::string DescribeWriteError(int err, const std::string& target);
// Writes a file's bytes whole or not at all: they go into a temporary file beside the target
// (unnamed while it is written where the system allows it), which is then renamed over it, and
// the folder is synced before the write counts as done. The new file keeps the mode, the
// extended attributes (the access ACL among them) and, where this process may, the owner of the
// file it replaces; a target that is a link is replaced where the link leads. A file this user
// may write is written over instead (the same file, but no longer whole or not at all) where no
// new file can take its place (the folder), where it has other names (hard links: every name
// then sees the new contents) and where its extended attributes cannot all be given to a new
// file. A
// temporary file of this program that an interrupted write of the same target left behind is
// removed; nothing else is. On failure (the folder cannot take the file, the user may not write
// the target, or it is locked: a file without write permission) nothing is left behind and
// `error` names the cause in plain words (no folder, no permission, disk full, read-only disk,
// locked).
bool WriteFileReplacing(const std::string& target, const std::string& bytes,
                        std::string* error = nullptr);
// The same for a file only its owner may read or write (mode 0600), such as one holding
// passwords; the bytes never lie in a file others may read, not even for a moment.
bool WritePrivateFileReplacing(const std::string& target, const std::string& bytes,
                               std::string* error = nullptr);

// Why a whole-file write of an existing `target` would be refused before anything is written:
// a folder stands in its place, it is locked, or this user may not write it. "" when no reason
// is known beforehand (a target that does not exist yet gives none).
std::string WriteRefusal(const std::string& target);

// Files that belong together (a production file and its alpha file) take their names together:
// while a group is open on this thread, each file written whole (WriteFileReplacing) is made
// whole beside its target and waits there. Commit puts them in place in the order written;
// where one cannot take its name, those before it get their earlier contents back (a second
// name of the earlier file is kept meanwhile), and `error` says why and that none was changed,
// or names the files whose earlier contents could not be put back. A group that goes without
// Commit changes nothing. Groups do not nest: a group opened inside another takes its files.
class FileWriteGroup {
 public:
  FileWriteGroup();
  ~FileWriteGroup();
  FileWriteGroup(const FileWriteGroup&) = delete;
  FileWriteGroup& operator=(const FileWriteGroup&) = delete;
  bool Commit(std::string* error = nullptr);

  struct State;  // the files written into the group

 private:
  std::unique_ptr<State> state_;
  State* outer_;
};

// Keeps a damaged file beside itself, under its name and " (damaged)" (" (damaged 2)" and so
// on when that is taken), before the program writes a sound one in its place. Answers the
// copy's path, or "" with the reason in `error`.
std::string KeepDamagedCopy(const std::string& path, std::string* error = nullptr);

// Observers are told the path of every file written whole this way (the acceptance harness logs
// them); the returned id removes one again.
int AddFileWriteObserver(std::function<void(const std::string& path)> observer);
void RemoveFileWriteObserver(int id);

}  // namespace platform
