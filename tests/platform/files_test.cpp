#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "platform/file_items.h"
#include "platform/files.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each way a whole-file write can be refused: the words name the file and the cause, and the
// folder is left as it was (no temporary file, the old file untouched).
TEST(WriteFileReplacing, RefusalsSayWhyAndLeaveNothingBehind) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  ASSERT_TRUE(QDir(tmp.path()).mkpath("folder.psd"));
  const std::string locked = dir + "/locked.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(locked, "old"));
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);

  struct Case {
    std::string target;
    std::string message;
  };
  const Case cases[] = {
      {dir + "/missing/a.psd", "The folder for \"" + dir + "/missing/a.psd\" does not exist."},
      {dir + "/locked.tga/a.psd",
       "The folder for \"" + dir + "/locked.tga/a.psd\" does not exist."},
      {dir + "/folder.psd", "\"" + dir + "/folder.psd\" is a folder, not a file."},
      {locked, "\"" + locked + "\" is locked, so it could not be replaced."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::WriteFileReplacing(c.target, "new", &error)) << c.target;
    EXPECT_EQ(error, c.message);
  }
  EXPECT_EQ(Contents(locked), "old");
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
  // Unlocked again, it is replaced whole.
  ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
  EXPECT_TRUE(platform::WriteFileReplacing(locked, "new"));
  EXPECT_EQ(Contents(locked), "new");
}

// A private file is its owner's alone, new or replacing a file others could read; any other
// new file takes the mode the user's umask gives it.
TEST(WriteFileReplacing, PrivateFilesAreTheOwnersAloneOthersFollowTheUmask) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  struct Umask {
    mode_t old = umask(022);
    ~Umask() { umask(old); }
  } umask022;
  auto mode = [](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  };
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/usual", "a"));
  EXPECT_EQ(mode(dir + "/usual"), 0644u);
  ASSERT_TRUE(platform::WritePrivateFileReplacing(dir + "/private", "secret"));
  EXPECT_EQ(mode(dir + "/private"), 0600u);
  ASSERT_TRUE(platform::WritePrivateFileReplacing(dir + "/usual", "secret"));
  EXPECT_EQ(mode(dir + "/usual"), 0600u);
  EXPECT_EQ(Contents(dir + "/usual"), "secret");
}

// Whether files may be made in a folder: never for a missing folder or a file, nor for a
// folder without write permission (except for root, who writes anywhere).
TEST(FolderWritable, OnlyAFolderThatMayBeWrittenTo) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/file", "x"));
  ASSERT_EQ(mkdir((dir + "/locked").c_str(), 0555), 0);
  struct Case {
    std::string path;
    bool writable;
  };
  const Case cases[] = {
      {"", false}, {dir + "/missing", false}, {dir + "/file", false},
      {dir, true}, {dir + "/", true},         {dir + "/locked", geteuid() == 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FolderWritable(c.path), c.writable) << c.path;
}

}  // namespace
