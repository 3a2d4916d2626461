// An engine module that loads slowly, as a large library on a slow disk can: it is done loading
// only once the file named by VXM_SLOW_MODULE_GATE is there (or after a minute), so that a test
// can act while the program's start still waits for it. Its entry hands the call on to the
// engine module as built.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {
[[maybe_unused]] const int kLoaded = [] {
  const char* gate = std::getenv("VXM_SLOW_MODULE_GATE");
  struct stat st;
  for (int i = 0; gate && i < 3000 && stat(gate, &st) != 0; ++i) usleep(20000);
  return 0;
}();
}  // namespace

extern "C" __attribute__((visibility("default"))) void* vxm_module(void* call) {
  void* engine = dlopen(VXM_BUILT_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
  void* entry = engine ? dlsym(engine, "vxm_module") : nullptr;
  return entry ? reinterpret_cast<void* (*)(void*)>(entry)(call) : nullptr;
}
