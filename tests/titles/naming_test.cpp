/*
 * Checks how a row's output path is made: the extension comes from the file type, and the name
 * from either the document and row number or the row's first value, cleaned and shortened, with an
 * _alpha twin on request.
 */
#include "titles/naming.h"

#include <gtest/gtest.h>

namespace {

using titles::NamingOptions;
using titles::RowNames;

TEST(TitleNaming, ExtensionPerFileType) {
  const std::pair<const char*, const char*> cases[] = {
      {"Targa", ".tga"}, {"TIFF", ".tif"}, {"Layered TIFF", ".tif"}, {"PICT", ".pct"},
      {"psd", ".psd"},   {"BMP", ".bmp"},  {"anything", ".tif"},
  };
  for (const auto& [type, ext] : cases) EXPECT_EQ(titles::BuildExtension(type), ext) << type;
}

TEST(TitleNaming, SequenceNamesFollowTheDocumentAndTheRow) {
  NamingOptions o{"/out/", "Promo.psd", ".tga", true, true};
  auto names = RowNames(o, 0, "ignored");
  EXPECT_EQ(names.main, "/out/Promo-000.tga");
  EXPECT_EQ(names.alpha, "/out/Promo-000_alpha.tga");
  EXPECT_EQ(RowNames(o, 999, "").main, "/out/Promo-999.tga");
  // Row numbers count from 0 and are padded to three digits but not limited to them, so row 1000
  // simply gets a longer name.
  EXPECT_EQ(RowNames(o, 1000, "").main, "/out/Promo-1000.tga");
  o.separateAlpha = false;
  EXPECT_EQ(RowNames(o, 1, "").alpha, "");
  // A folder held without its final "/" still names files inside it.
  o = {"/out", "Promo.psd", ".tga", true, true};
  EXPECT_EQ(RowNames(o, 2, "").main, "/out/Promo-002.tga");
  EXPECT_EQ(RowNames(o, 2, "").alpha, "/out/Promo-002_alpha.tga");
}

TEST(TitleNaming, FirstValueNames) {
  const NamingOptions o{"/out/", "Promo.psd", ".tif", false, true};
  // Slashes, colons and control characters are dropped first, then the name is cut to 15
  // characters, not bytes: "News/Sport: Live Tonight" becomes "NewsSport Live " with its final
  // space, and the accented name keeps 15 characters although they take more bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"News/Sport: Live Tonight", "/out/NewsSport Live .tif"},
      {"Ann", "/out/Ann.tif"},
      {"Two\rlines\nhere\ttab", "/out/Twolinesheretab.tif"},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich, 2026",
       "/out/\xC3\xA9t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich, 2.tif"},
      {"a\x7F"
       "b\xC2\x85"
       "c",
       "/out/abc.tif"},
      {"", "/out/Promo-004.tif"},  // nothing to name it by: the sequence does
      {":/\r\n", "/out/Promo-004.tif"},
  };
  for (const auto& [value, path] : cases) EXPECT_EQ(RowNames(o, 4, value).main, path) << value;
  EXPECT_EQ(RowNames(o, 4, "Ann").alpha, "/out/Ann_alpha.tif");
}

}  // namespace
