// Names, extensions and the folder text of production files.
#include "save/production_files.h"

#include <gtest/gtest.h>

namespace {

TEST(ProductionFiles, EachFileTypeHasItsExtensionAndTheAlphaFileSitsBeside) {
  const std::pair<const char*, const char*> types[] = {
      {"Targa", ".tga"}, {"TIFF", ".tif"}, {"Layered TIFF", ".tif"}, {"PICT", ".pct"},
      {"PSD", ".psd"},   {"BMP", ".bmp"},  {"layered tiff", ".tif"}, {"bmp", ".bmp"},
      {"", ".tif"},      {"JPEG", ".tif"},
  };
  for (const auto& [type, extension] : types)
    EXPECT_EQ(save::ExtensionFor(type), extension) << type;

  const save::ProductionPaths p = save::PathsFor("/home/ed/out/", "promo", "Targa");
  EXPECT_EQ(p.main, "/home/ed/out/promo.tga");
  EXPECT_EQ(p.alpha, "/home/ed/out/promo_alpha.tga");
  // The name is used as typed: an extension in it stays.
  EXPECT_EQ(save::PathsFor("/o/", "promo.tga", "Targa").main, "/o/promo.tga.tga");
  EXPECT_EQ(save::PathsFor("", "promo", "PICT").alpha, "promo_alpha.pct");
}

TEST(ProductionFiles, NamesThatCannotBeFilesAreRefused) {
  const std::pair<const char*, bool> names[] = {
      {"promo", true},
      {"promo.tga", true},
      {"..promo", true},
      {"Été à Noël", true},
      {" ", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {"a\rb", false},
      {"a\nb", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"a\xC2\x85"
       "b",
       false},                   // NEL
      {"a\xE2\x80\xA8", false},  // line separator
      {"a\xE2\x80\xA9", false},  // paragraph separator
      {"a\xE2\x80\xA6", true},   // an ellipsis is a character like any other
  };
  for (const auto& [name, usable] : names) EXPECT_EQ(save::UsableFileName(name), usable) << name;
  EXPECT_FALSE(save::UsableFileName(std::string("a\0b", 3)));
}

TEST(ProductionFiles, FoldersOfMoreThanFiftyCharactersShowTheirEnd) {
  const std::string fifty = "/Volumes/Graphics/Shows/Evening News/Promos/2024a/";
  ASSERT_EQ(fifty.size(), 50u);
  EXPECT_EQ(save::FolderText(fifty), fifty);
  EXPECT_EQ(save::FolderText("/" + fifty), "..." + fifty);
  EXPECT_EQ(save::FolderText("/a/"), "/a/");
  EXPECT_EQ(save::FolderText(""), "");
  // Fifty characters, some of two bytes: shown whole, and one more keeps its whole letters.
  const std::string accented = "/Émissions/Été/" + std::string(34, 'x') + "/";
  ASSERT_EQ(accented.size(), 53u);  // 50 characters
  EXPECT_EQ(save::FolderText(accented), accented);
  EXPECT_EQ(save::FolderText("é" + accented), "..." + accented);
}

}  // namespace
