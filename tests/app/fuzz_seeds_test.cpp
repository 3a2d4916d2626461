/*
 * Replays the stored seed files of the fuzz targets as ordinary unit tests, so inputs kept for
 * fuzzing are also run by a plain test run. Each test pairs a folder name under VXM_FUZZ_SEEDS_DIR
 * with a check function, and ReplaySeeds feeds that check the raw bytes of each file in the
 * folder. The folder name alone selects the seeds; the test name may differ from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/capture_settings_check.h"
#include "fuzz/favourites_check.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/list_fuzz_entries.h"
#include "fuzz/picture_check.h"
#include "fuzz/psd_check.h"
#include "fuzz/video_settings_check.h"

namespace {

// Every seed file of a fuzz target, replayed through the target's own check.
void ReplaySeeds(const std::string& target, std::string (*check)(std::string_view)) {
  const std::filesystem::path folder = std::filesystem::path(VXM_FUZZ_SEEDS_DIR) / target;
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode keeps the seed's bytes unchanged on platforms that translate line ends.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(check(bytes.str()), "") << entry.path().filename();
    ++seeds;
  }
  // Without this count an empty folder would pass with nothing checked.
  EXPECT_GT(seeds, 0) << "no seeds in " << folder;
}

TEST(FuzzSeeds, PreferencesReader) {
  ReplaySeeds("prefs_reader", CheckPrefsReader);
}
TEST(FuzzSeeds, DocumentDescriptionReader) {
  ReplaySeeds("description_reader", CheckDescriptionReader);
}
// The title list reader's seeds go through the tab-separated import too.
TEST(FuzzSeeds, TitleListReaderAndImport) {
  ReplaySeeds("list_reader", CheckListReader);
  ReplaySeeds("list_reader", CheckTabImport);
}

TEST(FuzzSeeds, PsdReader) {
  ReplaySeeds("psd_reader", CheckPsdReader);
}

TEST(FuzzSeeds, PictureReader) {
  ReplaySeeds("picture_reader", CheckPictureReader);
}

TEST(FuzzSeeds, CaptureSettingsReader) {
  ReplaySeeds("video_settings_reader", CheckVideoSettingsReader);
}

TEST(FuzzSeeds, DeckPortRecordReader) {
  ReplaySeeds("capture_settings_reader", CheckCaptureSettingsReader);
}

TEST(FuzzSeeds, FtpFavouritesReader) {
  ReplaySeeds("favourites_reader", CheckFavouritesReader);
}

}  // namespace
