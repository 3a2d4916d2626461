#include "host/engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/modules.h"

namespace host::engine {

Module& Get() {
  static constexpr ProgramFunctions kProgram{AllocatePixels, FreePixels};
  return platform::ModuleObject<Module>(platform::ModuleId::Engine, &kProgram);
}

void PrepareProcess() {
  // Without a home of its own, the engine's start guesses one and writes it into the
  // environment, while other threads (the toolkit's, the host's) may be reading it. Given one
  // here, before any thread, it writes nothing. The program's own folder holds none of its
  // plug-in modules, so the engine starts without them (they load when a file needs them).
  const std::string self = platform::InstalledPath(".");
  if (!std::getenv("VIPSHOME")) setenv("VIPSHOME", self.c_str(), 1);
  // ImageMagick's library, behind the engine's loader for Targa, BMP and PICT, takes its limits
  // from the first policy file it finds, and the system's caps pictures far below the host's
  // own limit (a 12000 x 12000 Targa was refused as damaged). The host's policy, installed with
  // the program, comes first on its search path, before a folder the user named.
  std::string path = platform::DataFolder() + "/imagemagick";
  if (const char* own = std::getenv("MAGICK_CONFIGURE_PATH"); own && *own)
    path += std::string(":") + own;
  setenv("MAGICK_CONFIGURE_PATH", path.c_str(), 1);
}

bool Opaque(const Raster& raster) {
  if (raster.KnownOpaque()) return true;
  // In blocks without a branch inside, which the compiler turns into vector code.
  const Pixel* p = raster.pixels().data();
  const size_t n = raster.pixels().size();
  for (size_t start = 0; start < n; start += 4096) {
    const size_t end = std::min(n, start + 4096);
    uint8_t all = 255;
    for (size_t i = start; i < end; ++i) all &= p[i].a;
    if (all != 255) return false;
  }
  return true;
}

}  // namespace host::engine
