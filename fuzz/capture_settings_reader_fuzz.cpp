/*
 * Feeds each fuzzer input to the shared capture settings check and turns any fault into a crash.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/capture_settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault =
      CheckCaptureSettingsReader(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    // libFuzzer saves the input only when the process dies.
    std::abort();
  }
  return 0;
}
