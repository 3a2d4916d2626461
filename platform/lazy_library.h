#pragma once
// Shared libraries that the program opens the first time it calls one of their functions, not
// as it starts. The build writes a group's stubs (tools/lazy_library.py); this is their loader.
#include <stdexcept>
#include <string>

namespace platform {

// A library of a group that cannot be opened, or lacks the function called; its message names
// them, in words the user is shown.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LazySymbol {
  const char* name;
  int library;  // index into the group's libraries
};

struct LazyGroup {
  const char* name;
  const char* const* libraries;  // sonames, opened in this order
  int libraryCount;
  const LazySymbol* functions;
  int functionCount;
  void** table;              // the stubs jump through it
  void** handles = nullptr;  // the opened libraries, once all of them are
};

// Makes a group known to OpenLazyLibraries; its stubs' source calls it as the program starts.
bool RegisterLazyGroup(LazyGroup* group);

// Opens the libraries of every group the program links, as the first call of a stub would; the
// start-up check runs it on a thread of its own once the first windows show. Gives nothing when
// all of them open, else the name of the first library that does not and why. The libraries a
// library needs are opened with it and named when they are missing.
std::string OpenLazyLibraries();

}  // namespace platform

extern "C" {
// The first call of a stub: opens its group's libraries once and points the stub at its
// function. A library that cannot be opened, or that lacks the function, throws
// LibraryError naming them, to the caller of the stub: the runtime's guard shows it.
void vxm_lazy_resolve(platform::LazyGroup* group, long index);
}
