#pragma once
#include <functional>
#include <string>

namespace platform {

// Writes a file whole or not at all: the writer fills a temporary file beside the target,
// which is then renamed over it. On failure (the writer returns false or raises, the folder
// cannot take the file, or the target is locked: a file without write permission) nothing is
// left behind and `error` says why in plain words.
bool WriteReplacing(const std::string& target,
                    const std::function<bool(const std::string& tempPath)>& writer,
                    std::string* error = nullptr);
// Plain words for a failed write of `target` with the system's error number.
std::string DescribeWriteError(int err, const std::string& target);
// The same for a file's bytes; `error` names the cause (no folder, no permission, disk full,
// read-only disk, locked).
bool WriteFileReplacing(const std::string& target, const std::string& bytes,
                        std::string* error = nullptr);
// The same for a file only its owner may read or write (mode 0600), such as one holding
// passwords; the bytes never lie in a file others may read, not even for a moment.
bool WritePrivateFileReplacing(const std::string& target, const std::string& bytes,
                               std::string* error = nullptr);

// Observers are told the path of every file written whole this way (the acceptance harness logs
// them); the returned id removes one again.
int AddFileWriteObserver(std::function<void(const std::string& path)> observer);
void RemoveFileWriteObserver(int id);

}  // namespace platform
