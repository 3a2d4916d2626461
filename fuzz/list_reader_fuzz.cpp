#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/list_fuzz_entries.h"

// The production list reader and the tab-separated import, on the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& fault : {CheckListReader(bytes), CheckTabImport(bytes)}) {
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      std::abort();
    }
  }
  return 0;
}
