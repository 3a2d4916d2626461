#pragma once
// The program's modules: shared libraries of its own (the image engine, FTP, FireWire), each
// linked normally against the heavy libraries it needs and opened with the system's loader from
// the program's module folder at its first use, or earlier by the start-up check. The program
// starts without those libraries; the loader checks every library a module needs, and every
// function with its version, as the module opens, so nothing can fail later for a missing one.
// Files installed with the program are found from the program's own place: the build's folder
// is laid out as the installed tree (bin/, lib/vexmoor/, share/vexmoor/).
#include <atomic>
#include <stdexcept>
#include <string>

namespace platform {

// A module that cannot be opened: its message names the library the system could not load and,
// where a function is missing, that function as C++ writes it, in words the user is shown.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A path relative to the folder of the running program.
std::string InstalledPath(const std::string& relative);
// The folder of the program's modules, and of its data (share/vexmoor).
std::string ModuleFolder();
std::string DataFolder();

// Opens the module `name` (lib<name>.so in the module folder) unless it is open, and gives the
// address of its function `entry`. Throws LibraryError when it cannot; a later call tries again.
void* OpenModule(const char* name, const char* entry);

// The one object a module gives through its entry function (`T* entry()`), the module opened at
// the first call. Throws LibraryError as OpenModule does; a later call tries again.
template <class T>
T& ModuleObject(const char* name, const char* entry) {
  static std::atomic<T*> object{nullptr};
  if (T* known = object.load(std::memory_order_acquire)) return *known;
  // Every call of the entry gives the same object.
  T* made = reinterpret_cast<T* (*)()>(OpenModule(name, entry))();
  object.store(made, std::memory_order_release);
  return *made;
}

// Opens every module of the program, as their first use would. Gives nothing when all of them
// open, else what failed for the first that does not ("the library ... could not be loaded
// (...)").
std::string OpenModules();

}  // namespace platform
