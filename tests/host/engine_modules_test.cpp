#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <vips/vips8>

#include "host/engine.h"

namespace {

// Targa, BMP and PICT open through the engine's ImageMagick module, looked for beside the engine
// library the process has loaded, in the folder of that library's version.
TEST(EngineModules, AreFoundBesideTheEngineLoaded) {
  const std::string folder = host::engine::Get().PluginFolder();
  EXPECT_NE(folder.find("/vips-modules-" + std::to_string(vips_version(0)) + "." +
                        std::to_string(vips_version(1))),
            std::string::npos)
      << folder;
  EXPECT_EQ(access((folder + "/vips-magick.so").c_str(), R_OK), 0) << folder;
}

}  // namespace
