#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

[[noreturn]] void Fail(const platform::LazyGroup& group, const char* what) {
  std::fprintf(stderr, "Vexmoor PRO: the %s libraries could not be loaded: %s\n", group.name,
               what ? what : "unknown error");
  std::fflush(stderr);
  std::abort();
}

// One lock for every group: loading is rare, and one group's libraries may need another's.
std::mutex& LoadLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

extern "C" void vxm_lazy_load(platform::LazyGroup* group) {
  std::lock_guard<std::mutex> hold(LoadLock());
  // Another thread may have loaded the group while this one waited.
  if (group->loaded) return;
  std::vector<void*> handles(group->libraryCount);
  for (int i = 0; i < group->libraryCount; ++i) {
    // Local: the libraries' names stay out of the program's own lookups, so the stubs keep
    // answering for them.
    handles[i] = dlopen(group->libraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) Fail(*group, dlerror());
  }
  for (int i = 0; i < group->dataCount; ++i) {
    const platform::LazyData& d = group->data[i];
    const void* real = dlsym(handles[d.library], d.name);
    if (!real) Fail(*group, dlerror());
    std::memcpy(d.copy, real, d.size);
  }
  for (int i = 0; i < group->functionCount; ++i) {
    const platform::LazySymbol& f = group->functions[i];
    void* real = dlsym(handles[f.library], f.name);
    if (!real) Fail(*group, dlerror());
    // Written once, to the value every thread would write; a stub that reads it meanwhile
    // reads either its first-call entry or the function.
    __atomic_store_n(&group->table[i], real, __ATOMIC_RELEASE);
  }
  group->loaded = true;
}
