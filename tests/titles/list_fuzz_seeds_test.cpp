/*
 * Feeds each file of the seed folder, read as raw bytes, to the checks of the list reader and of
 * the text import, which return an empty string when they find nothing wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/list_fuzz_entries.h"

// The list reader's fuzz seeds, replayed through its checks.
TEST(FuzzSeeds, TitleListReaderAndImport) {
  const std::filesystem::path folder = std::filesystem::path(VXM_FUZZ_SEEDS_DIR) / "list_reader";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(CheckListReader(bytes.str()), "") << entry.path().filename();
    EXPECT_EQ(CheckTabImport(bytes.str()), "") << entry.path().filename();
    ++seeds;
  }
  // An empty folder would otherwise pass with nothing checked.
  EXPECT_GT(seeds, 0);
}
