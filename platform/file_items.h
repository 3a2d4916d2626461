#pragma once
#include <string>

// Folder and file items: what the program asks of a path before it reads or writes there.

namespace platform {

// Reads a whole file of at most `maxBytes`. False (with no bytes, and `error` in plain words)
// when it cannot be opened or read, or is larger than that.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr,
                   size_t maxBytes = 64u << 20);

// Takes from a file (where a link leads) every right its group and others have, so that only
// its owner may read it; its owner's own rights stay. False when it cannot be changed.
bool MakeOwnersAlone(const std::string& path);

bool FileExists(const std::string& path);  // anything at the path, folders included
bool FolderExists(const std::string& path);
// Whether this program may make files in the folder. False for a missing folder.
bool FolderWritable(const std::string& path);
// Whether both paths lead to one file on disk, through links and "..", when both exist; when
// either is missing, whether the two paths read the same once "." and ".." are resolved.
bool SameFile(const std::string& a, const std::string& b);
// The file on disk that a path leads to, through links, as "device:inode": two paths with the
// same identity are one file, whatever links or second names (hard links) lead there. "" when
// nothing is there.
std::string FileIdentity(const std::string& path);

}  // namespace platform
