#pragma once
// Why a file did not open, in the words the host shows a person. Kept apart from any decoder:
// whichever library reads the pictures, a failed open is told the same way.
#include <cstdint>
#include <string>

namespace host {

// What stops a file from being read at all: it does not exist, is a folder, or may not be
// read. "" when it can be read.
std::string UnreadableFileProblem(const std::string& path);

// Why reading a file failed: what stops it from being read at all, else the disk's error.
std::string ReadFailureProblem(const std::string& path);

// The message for a file that the decoders could not make a picture of: why it cannot be read,
// or whether it is no picture the host reads or a damaged one (by its first bytes and its
// extension). `damaged` when a decoder found the file's own structure broken.
std::string OpenFailureMessage(const std::string& path, bool damaged = false);

// The message for a file that is no picture the host can read: of no type it reads, or of a kind
// of picture its decoder cannot decode at all.
std::string NotAPictureMessage(const std::string& path);

// The message for a picture or document of more pixels than the host holds: `layers` rasters of
// width x height.
std::string TooLargeMessage(const std::string& path, uint64_t width, uint64_t height,
                            uint64_t layers = 1);

}  // namespace host
