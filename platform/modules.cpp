#include "platform/modules.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <regex>

namespace platform {

namespace {

struct ModuleEntry {
  const char* name;
  const char* entry;
};

// Every module the program has, with its entry function. Plain constants: the start-up check
// reads them on its own thread, and they outlive it however the program ends.
constexpr ModuleEntry kModules[] = {
    {"vexmoor-engine", "vxm_engine_module"},
    {"vexmoor-ftp", "vxm_ftp_module"},
#if VXM_HAVE_AVC1394
    {"vexmoor-firewire", "vxm_firewire_module"},
#endif
};

std::string ProgramFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The loader's own words, with every C++ name in them as C++ writes it.
std::string Demangled(const std::string& text) {
  static const std::regex kMangled(R"((^|[^A-Za-z0-9_])(_Z[A-Za-z0-9_.$]+))");
  std::string out;
  auto from = text.cbegin();
  for (std::smatch m; std::regex_search(from, text.cend(), m, kMangled); from = m[2].second) {
    out.append(from, m[2].first);
    int status = 0;
    char* readable = abi::__cxa_demangle(m[2].str().c_str(), nullptr, nullptr, &status);
    out += status == 0 && readable ? std::string(readable) : m[2].str();
    std::free(readable);
  }
  out.append(from, text.cend());
  return out;
}

// What the loader said, as the user is told it: the library it names first ("libX.so: cannot
// open shared object file", "/path/libvexmoor-engine.so: undefined symbol: ...").
std::string Problem(const char* said) {
  std::string why = Demangled(said ? said : "unknown error");
  const size_t colon = why.find(": ");
  std::string library = why.substr(0, colon);
  if (colon != std::string::npos) why.erase(0, colon + 2);
  if (const size_t slash = library.rfind('/'); slash != std::string::npos)
    library.erase(0, slash + 1);
  return "the library " + library + " could not be loaded (" + why + ")";
}

std::mutex& LoadLock() {
  static std::mutex lock;
  return lock;
}

// Opens a module unless it is open; the lock is held. Gives its entry, or nothing and the
// problem.
void* Open(const char* name, const char* entry, std::string* problem) {
  const std::string path = ModuleFolder() + "/lib" + name + ".so";
  // Now: the loader checks every library and function the module needs at once. Local: the
  // module's libraries stay out of every other lookup, so each binds to itself.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *problem = Problem(dlerror());
    return nullptr;
  }
  void* found = dlsym(handle, entry);
  if (!found) {
    *problem = Problem(dlerror());
    dlclose(handle);
  }
  return found;
}

}  // namespace

std::string InstalledPath(const std::string& relative) {
  return ProgramFolder() + "/" + relative;
}

std::string ModuleFolder() {
  return InstalledPath(VXM_MODULES_FROM_BIN);
}

std::string DataFolder() {
  return InstalledPath(VXM_DATA_FROM_BIN);
}

void* OpenModule(const char* name, const char* entry) {
  std::lock_guard<std::mutex> hold(LoadLock());
  std::string problem;
  void* found = Open(name, entry, &problem);
  if (!found) throw LibraryError("Vexmoor PRO cannot go on with this: " + problem + ".");
  return found;
}

std::string OpenModules() {
  std::lock_guard<std::mutex> hold(LoadLock());
  for (const ModuleEntry& m : kModules) {
    std::string problem;
    if (!Open(m.name, m.entry, &problem)) return problem;
  }
  return {};
}

}  // namespace platform
