#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace {

// One lock for every group: loading is rare, and one group's libraries may need another's.
std::mutex& LoadLock() {
  static std::mutex lock;
  return lock;
}

std::vector<platform::LazyGroup*>& Groups() {
  static std::vector<platform::LazyGroup*> groups;
  return groups;
}

// Opens the group's libraries unless they are open; the lock is held. Empty when they are,
// else what failed. A failed group is tried again at its next call: nothing is kept half open
// but what the system keeps itself.
std::string Open(platform::LazyGroup& group) {
  if (group.handles) return {};
  std::vector<void*> handles(group.libraryCount);
  for (int i = 0; i < group.libraryCount; ++i) {
    // Local: the libraries' names stay out of the program's own lookups, so the stubs keep
    // answering for them.
    handles[i] = dlopen(group.libraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      return std::string("the library ") + group.libraries[i] + " could not be loaded (" +
             (why ? why : "unknown error") + ")";
    }
  }
  group.handles = new void*[group.libraryCount];
  for (int i = 0; i < group.libraryCount; ++i) group.handles[i] = handles[i];
  return {};
}

}  // namespace

namespace platform {

bool RegisterLazyGroup(LazyGroup* group) {
  std::lock_guard<std::mutex> hold(LoadLock());
  Groups().push_back(group);
  return true;
}

std::string OpenLazyLibraries() {
  std::lock_guard<std::mutex> hold(LoadLock());
  for (LazyGroup* group : Groups())
    if (std::string problem = Open(*group); !problem.empty()) return problem;
  return {};
}

}  // namespace platform

extern "C" void vxm_lazy_resolve(platform::LazyGroup* group, long index) {
  std::lock_guard<std::mutex> hold(LoadLock());
  std::string problem = Open(*group);
  if (!problem.empty())
    throw platform::LibraryError("Vexmoor PRO cannot go on with this: " + problem + ".");
  const platform::LazySymbol& f = group->functions[index];
  void* real = dlsym(group->handles[f.library], f.name);
  if (!real)
    throw platform::LibraryError(std::string("Vexmoor PRO cannot go on with this: the library ") +
                                 group->libraries[f.library] + " has no function " + f.name + ".");
  // Written once, to the value every thread would write; a stub that reads it meanwhile reads
  // either its first-call entry or the function.
  __atomic_store_n(&group->table[index], real, __ATOMIC_RELEASE);
}
