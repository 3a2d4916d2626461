/*
 * Checks where the preferences folder is made and how a folder and a file name become one path.
 * The first test changes HOME and XDG_CONFIG_HOME for the whole process, so guards restore both
 * when it ends, even after a failed assertion. Its folders all lie below a temporary directory.
 * The second test only compares strings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/folders.h"

namespace {

class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    // Copied, since a later setenv may invalidate getenv's pointer. An unset variable leaves
    // value_ empty, which the destructor tells apart from one set to "".
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedEnv() {
    if (value_)
      setenv(name_, value_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(Folders, PreferencesFolderIsMadeInTheUsersConfigurationFolder) {
  SavedEnv xdg("XDG_CONFIG_HOME"), home("HOME");
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string root = tmp.path().toStdString();
  setenv("HOME", (root + "/home").c_str(), 1);
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, root + "/home/.config/Vexmoor PRO/"},
      {"", root + "/home/.config/Vexmoor PRO/"},
      {"relative/cfg", root + "/home/.config/Vexmoor PRO/"},  // not absolute: ignored
      {"XDG", root + "/xdg/Vexmoor PRO/"},
  };
  for (const Case& c : cases) {
    // "XDG" is a marker for root + "/xdg", the one absolute value.
    if (!c.xdg)
      unsetenv("XDG_CONFIG_HOME");
    else if (std::string(c.xdg) == "XDG")
      setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
    else
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    EXPECT_EQ(platform::PreferencesFolder(), c.expected) << (c.xdg ? c.xdg : "unset");
    // The first three cases share a folder, so the second and third also show that an existing one
    // is accepted.
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
}

TEST(Folders, AFolderAndANameAreJoinedByExactlyOneSlash) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/home/ed/out", "promo.tga", "/home/ed/out/promo.tga"},  // as a preferences file holds it
      {"/home/ed/out/", "promo.tga", "/home/ed/out/promo.tga"},
      {"/home/ed/out//", "promo.tga", "/home/ed/out/promo.tga"},
      {"/home/ed/out/", "/promo.tga", "/home/ed/out/promo.tga"},
      {"/", "promo.tga", "/promo.tga"},
      {"//", "promo.tga", "/promo.tga"},
      {"out", "promo.tga", "out/promo.tga"},
      {"", "promo.tga", "promo.tga"},  // no folder: the name alone
      {"/home/ed/out", "", "/home/ed/out/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::JoinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

}  // namespace
