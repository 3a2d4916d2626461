#pragma once
// Shared libraries that the program opens the first time it calls one of their functions, not
// as it starts. The build writes a group's stubs (tools/lazy_library.py); this is their loader.
#include <cstddef>

namespace platform {

struct LazySymbol {
  const char* name;
  int library;  // index into the group's libraries
};

// A vtable or type description: a copy in the program, filled from the library.
struct LazyData {
  const char* name;
  int library;
  char* copy;
  std::size_t size;
};

struct LazyGroup {
  const char* name;
  const char* const* libraries;  // sonames, opened in this order
  int libraryCount;
  const LazySymbol* functions;
  int functionCount;
  void** table;  // the stubs jump through it
  const LazyData* data;
  int dataCount;
  bool loaded = false;
};

}  // namespace platform

extern "C" {
// Opens the group's libraries once and points every stub at its function. A library that cannot
// be opened ends the program with a message: it is as missing as it would be at start.
void vxm_lazy_load(platform::LazyGroup* group);
}
