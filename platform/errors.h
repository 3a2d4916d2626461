#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// Raised when a nil object is used, as the runtime does for a missing parameter list.
class NilObjectException : public std::runtime_error {
 public:
  NilObjectException() : std::runtime_error("NilObjectException") {}
};

// Any failure the runtime or the image host reports to the program. The message is plain
// text meant for a person; callers pass it on unchanged.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
