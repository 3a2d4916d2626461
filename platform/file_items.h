#pragma once
#include <string>

// Questions about files and folders on disk, asked by path. Paths use "/"; none of these ever
// fails: a path that cannot be looked at counts as missing.
namespace platform {

// Whether a folder is at that path (a trailing "/" is allowed).
bool FolderExists(const std::string& path);
// Whether anything but a folder is at that path (a file, a device, a link to one).
bool FileExists(const std::string& path);
// Whether both paths lead to one file on disk, through links and "..", when both exist; when
// either is missing, whether the two paths read the same once "." and ".." are resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
