#include "platform/modules.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/module_entry.h"

namespace platform {

namespace {

#if VXM_HAVE_AVC1394
constexpr bool kFireWireBuilt = true;
#else
constexpr bool kFireWireBuilt = false;  // built without the FireWire libraries: no module
#endif

// Every module of the program, and what the user cannot do without it. Plain constants: the
// start's thread reads them, and they outlive it however the program ends.
struct ModuleInfo {
  const char* file;     // lib<file>.so in the module folder
  const char* cannot;   // "Vexmoor PRO cannot ..."
  const char* without;  // what still works without it
  bool preload;         // opened on the start's thread
};

constexpr ModuleInfo kModules[] = {
    // ModuleId::Engine: checked at start by the program, which cannot run without it.
    {"vexmoor-engine", "work on pictures", "", false},
    {"vexmoor-ftp", "deliver by FTP", "Saving to a folder works without it.", true},
    {"vexmoor-firewire", "control a deck over FireWire",
     "A deck can be controlled over RS-422 without it.", kFireWireBuilt},
    // The acceptance harness's own, never installed.
    {"vexmoor-readback", "read written files back", "", false},
};
constexpr size_t kModuleCount = sizeof kModules / sizeof kModules[0];

// The objects the modules gave, once they have.
std::atomic<void*> gObjects[kModuleCount];

std::string ProgramFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$';
}

// The loader's words, with every C++ name in them (a word starting "_Z") as C++ writes it.
std::string Demangled(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool starts = text.compare(i, 2, "_Z") == 0 && (i == 0 || !NameChar(text[i - 1]));
    if (!starts) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && NameChar(text[end])) ++end;
    const std::string name = text.substr(i, end - i);
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    out += status == 0 && readable ? std::string(readable) : name;
    std::free(readable);
    i = end;
  }
  return out;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LeafName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the loader said of the module at `path`, as the user is told it. The loader writes the
// object it failed on, ": ", and why. That object is the module itself (its path as asked for),
// a library it needs that was found (a file that is there) or one not found (a bare name): so
// a folder named "Ordner: neu" stays whole.
std::string Problem(const std::string& path, const char* said) {
  const std::string text = said ? said : "unknown error";
  std::string library = path, why = text;
  if (text.compare(0, path.size() + 2, path + ": ") == 0) {
    why = text.substr(path.size() + 2);
  } else {
    for (size_t at = text.find(": "); at != std::string::npos; at = text.find(": ", at + 1)) {
      const std::string object = text.substr(0, at);
      if (object.find('/') == std::string::npos || IsFile(object)) {
        library = object;
        why = text.substr(at + 2);
        break;
      }
    }
  }
  return "the library " + LeafName(library) + " could not be loaded (" + Demangled(why) + ")";
}

std::mutex& LoadLock() {
  static std::mutex lock;
  return lock;
}

// Opens a module and calls its entry; the lock is held. Gives its object, or nothing and the
// problem.
void* Open(const ModuleInfo& m, const void* program, std::string* problem) {
  const std::string path = ModuleFolder() + "/lib" + m.file + ".so";
  // Now: the loader checks every library and function the module needs at once. Local: the
  // module's libraries stay out of every other lookup, so each binds to itself.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *problem = Problem(path, dlerror());
    return nullptr;
  }
  const auto entry = reinterpret_cast<ModuleEntry>(dlsym(handle, kModuleEntryName));
  if (!entry) {
    *problem = Problem(path, dlerror());
    dlclose(handle);
    return nullptr;
  }
  ModuleCall call{kBuildStamp, nullptr, program};
  void* object = entry(&call);
  if (!object) {
    *problem = "the library " + LeafName(path) + " is of another build of Vexmoor PRO (" +
               (call.moduleBuild ? call.moduleBuild : "unknown") + ") than the program (" +
               kBuildStamp + ")";
    dlclose(handle);
  }
  return object;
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

void* OpenModule(ModuleId id, const void* program) {
  const size_t index = static_cast<size_t>(id);
  if (void* known = gObjects[index].load(std::memory_order_acquire)) return known;
  std::lock_guard<std::mutex> hold(LoadLock());
  if (void* known = gObjects[index].load(std::memory_order_acquire)) return known;
  const ModuleInfo& m = kModules[index];
  std::string problem;
  void* object = Open(m, program, &problem);
  if (!object) {
    std::string message =
        std::string("Vexmoor PRO cannot ") + m.cannot + ": " + problem + ".  " + kInstallAgain;
    if (*m.without) message += std::string("  ") + m.without;
    throw LibraryError(message, problem);
  }
  gObjects[index].store(object, std::memory_order_release);
  return object;
}

void PreloadModules() {
  for (size_t i = 0; i < kModuleCount; ++i) {
    if (!kModules[i].preload) continue;
    try {
      OpenModule(static_cast<ModuleId>(i));
    } catch (const LibraryError&) {
      // Said when the user turns to what it does.
    }
  }
}

}  // namespace platform
