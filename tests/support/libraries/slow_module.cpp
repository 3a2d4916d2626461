// An engine module that takes three seconds to load, as a large library on a slow disk can: the
// program's start-up check is still loading it when the user quits. Its entry is never called.
#include <unistd.h>

namespace {
[[maybe_unused]] const int kLoaded = [] { return static_cast<int>(sleep(3)); }();
}  // namespace

extern "C" __attribute__((visibility("default"))) void* vxm_engine_module() {
  return nullptr;
}
