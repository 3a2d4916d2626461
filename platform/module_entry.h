#pragma once
// How the program and a module of its own meet: the one function a module exports, what the
// program hands it, and the build stamp both sides carry. A module's entry gives its object only
// to a program of its own build: the interfaces between them are C++ classes, which change
// between builds without a name changing, so a module of another build would load silently and
// call into the wrong places.
#include <cstring>

#include "vexmoor_build_stamp.h"  // made by CMake for the build folder

namespace platform {

// What the program hands a module's entry. Its first two members keep their place in every
// build, so that a module of another build can read the stamp and refuse the call.
struct ModuleCall {
  const char* build;        // the program's build stamp
  const char* moduleBuild;  // set by the module: its own
  // The functions of the program that the module calls, in a table of the module's interface
  // (host::engine::ProgramFunctions); nullptr for a module that calls none.
  const void* program;
};

// Every module's entry: `extern "C" void* vxm_module(platform::ModuleCall*)`, the module's object
// or nothing when the program is of another build.
inline constexpr const char* kModuleEntryName = "vxm_module";
using ModuleEntry = void* (*)(ModuleCall*);

inline constexpr const char* kBuildStamp = VXM_BUILD_STAMP;

// In a module's entry: whether the program that calls it is of the module's own build. Says the
// module's stamp to the program either way.
inline bool OfThisBuild(ModuleCall* call) {
  call->moduleBuild = kBuildStamp;
  return call->build && std::strcmp(call->build, kBuildStamp) == 0;
}

}  // namespace platform

// Exports a module's entry; everything else in a module is hidden.
#define VXM_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) void* vxm_module
