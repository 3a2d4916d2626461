#pragma once
// The program's modules: shared libraries of its own (the image engine, FTP, FireWire), each
// linked normally against the heavy libraries it needs and opened with the system's loader from
// the program's module folder at its first use, or earlier on a thread of the program's start.
// The program starts without those libraries; the loader checks every library a module needs,
// and every function with its version, as the module opens, so nothing can fail later for a
// missing one. A module that does not open takes only what it does with it: the user is told
// which library is missing when turning to that.
// Files installed with the program are found from the program's own place: the build's folder
// is laid out as the installed tree (bin/, lib/vexmoor/, share/vexmoor/).
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// The program's modules; their files and what each lets the program do are in one table
// (modules.cpp).
enum class ModuleId { Engine, Ftp, FireWire, Readback };

// A module that cannot be opened. `problem` names the library the system could not load and,
// where a function is missing, that function as C++ writes it, or says that the module is of
// another build; the message is the whole text the user is shown, saying what the program
// cannot do without it.
class LibraryError : public std::runtime_error {
 public:
  LibraryError(const std::string& message, std::string problem)
      : std::runtime_error(message), problem_(std::move(problem)) {}
  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

// What every such message advises.
inline constexpr const char* kInstallAgain =
    "Please install Vexmoor PRO again, with the libraries it needs.";

// A path relative to the folder of the running program.
std::string InstalledPath(const std::string& relative);
// The folder of the program's modules, and of its data (share/vexmoor).
std::string ModuleFolder();
std::string DataFolder();

// Opens the module unless it is open, hands its entry the program's build stamp and `program`
// (the functions of the program it calls, platform/module_entry.h), and gives the object the
// entry gave. Throws LibraryError when the system cannot load the module or a library it needs,
// or when the module is of another build; a later call tries again. Any thread may call it.
void* OpenModule(ModuleId id, const void* program = nullptr);

template <class T>
T& ModuleObject(ModuleId id, const void* program = nullptr) {
  return *static_cast<T*>(OpenModule(id, program));
}

// Opens the modules that need nothing of the program (FTP, FireWire), as their first use would,
// so that it finds them loaded. One that does not open is left to say so at that use.
void PreloadModules();

}  // namespace platform
