// What a whole-file write asks of the system, seen and steered at the system calls: this file
// puts its own fsync, flock and linkat in the test program in place of the C library's. Each
// goes straight to the system unless a test has set its hook.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

std::atomic<int (*)(int)> gFsyncHook{nullptr};
std::atomic<int (*)(int, int)> gFlockHook{nullptr};
std::atomic<bool> gNoLinks{false};  // every linkat fails, as where a file cannot be named later
// Every fsetxattr fails, as for a label only the system may set.
std::atomic<bool> gNoAttributes{false};

int SystemFsync(int fd) {
  return static_cast<int>(syscall(SYS_fsync, fd));
}

int SystemFlock(int fd, int operation) {
  return static_cast<int>(syscall(SYS_flock, fd, operation));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (auto hook = gFsyncHook.load()) return hook(fd);
  return SystemFsync(fd);
}

extern "C" int flock(int fd, int operation) noexcept {
  if (auto hook = gFlockHook.load()) return hook(fd, operation);
  return SystemFlock(fd, operation);
}

extern "C" int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
  if (gNoLinks) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_linkat, fromFd, from, toFd, to, flags));
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size,
                         int flags) noexcept {
  if (gNoAttributes) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

namespace {

// Sets the hooks for one test and clears them after it.
struct Hooks {
  Hooks(int (*fsyncHook)(int), int (*flockHook)(int, int), bool noLinks) {
    gFsyncHook = fsyncHook;
    gFlockHook = flockHook;
    gNoLinks = noLinks;
  }
  ~Hooks() {
    gFsyncHook = nullptr;
    gFlockHook = nullptr;
    gNoLinks = false;
  }
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder's names as the system holds them, in byte order.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The path an open file has, "" when none.
std::string PathOf(int fd) {
  char path[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

bool IsFolder(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsNamedFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 0;
}

std::string gTarget;    // the file a test saves
std::string gExpected;  // the bytes it saves
bool gSeen = false;     // what a hook saw or did

// The folder is synced once the new file has its name (a power cut after the save reported
// done brings neither the old file nor none back), before the save reports done.
TEST(WriteFileReplacingSystem, TheFolderIsSyncedOnceTheFileHasItsName) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  gTarget = tmp.path().toStdString() + "/promo.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(gTarget, "old"));
  for (const bool noLinks : {false, true}) {  // the unnamed temporary file, then the named one
    SCOPED_TRACE(noLinks);
    gExpected = noLinks ? "named" : "unnamed";
    gSeen = false;
    bool done = false;
    {
      Hooks hooks(
          [](int fd) {
            const size_t slash = gTarget.find_last_of('/');
            if (IsFolder(fd) && PathOf(fd) == gTarget.substr(0, slash))
              gSeen = gSeen || Contents(gTarget) == gExpected;
            return SystemFsync(fd);
          },
          nullptr, noLinks);
      done = platform::WriteFileReplacing(gTarget, gExpected);
    }
    EXPECT_TRUE(done);
    EXPECT_TRUE(gSeen);
  }
}

// A second save of the same target starts between the making of the first one's temporary
// file and its lock, where a folder takes no unnamed file: it takes that file for a killed
// save's, but the first save sees its file gone once it holds the lock and makes another.
TEST(WriteFileReplacingSystem, ASaveMidwayKeepsItsFileFromAnotherOfTheSameTarget) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  gTarget = dir + "/promo.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(gTarget, "old"));
  gSeen = false;
  std::string error;
  bool done = false;
  {
    Hooks hooks(
        nullptr,
        [](int fd, int operation) {
          if (!gSeen && operation == LOCK_EX && IsNamedFile(fd)) {
            gSeen = true;
            EXPECT_TRUE(platform::WriteFileReplacing(gTarget, "second"));
          }
          return SystemFlock(fd, operation);
        },
        true);
    done = platform::WriteFileReplacing(gTarget, "first", &error);
  }
  EXPECT_TRUE(gSeen);
  EXPECT_TRUE(done) << error;
  EXPECT_EQ(Contents(gTarget), "first");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"promo.tga"});
}

// A lock that cannot be taken, and a temporary file that another program removed before it
// took its name, fail the save with what failed, and leave the old file and nothing else.
TEST(WriteFileReplacingSystem, ALockOrARenameThatFailsSaysSo) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  gTarget = dir + "/promo.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(gTarget, "old"));
  struct Case {
    bool noLinks;
    int (*fsyncHook)(int);
    int (*flockHook)(int, int);
    std::string error;
  };
  auto noLocks = [](int fd, int operation) {
    if (operation != LOCK_EX) return SystemFlock(fd, operation);
    errno = ENOLCK;
    return -1;
  };
  auto noLocksOnNamedFiles = [](int fd, int operation) {
    if (operation != LOCK_EX || !IsNamedFile(fd)) return SystemFlock(fd, operation);
    errno = ENOLCK;
    return -1;
  };
  auto removeName = [](int fd) {
    if (IsNamedFile(fd) && PathOf(fd) != gTarget) unlink(PathOf(fd).c_str());
    return SystemFsync(fd);
  };
  const Case cases[] = {
      {false, nullptr, noLocks, "\"" + gTarget + "\" could not be written: No locks available."},
      {true, nullptr, noLocksOnNamedFiles,
       "\"" + gTarget + "\" could not be written: No locks available."},
      {true, removeName, nullptr,
       "\"" + gTarget +
           "\" could not be written: the new file made beside it could not take its name (No "
           "such file or directory)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    bool done = false;
    {
      Hooks hooks(c.fsyncHook, c.flockHook, c.noLinks);
      done = platform::WriteFileReplacing(gTarget, "new", &error);
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Contents(gTarget), "old");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"promo.tga"});
  }
}

// Where the old file's extended attributes cannot all be given to a new file, the old file is
// written in place: it keeps them, and is the same file with the new bytes.
// A file of a pair written in place (it has a second name) that fails midway, its new bytes
// already in it, gets its earlier bytes back, so that "neither was changed" holds.
TEST(WriteFileReplacingSystem, APairFileThatFailsInPlaceGetsItsEarlierBytesBack) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  const std::string main = dir + "/promo.tga";
  gTarget = dir + "/promo_alpha.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(main, "earlier main"));
  ASSERT_TRUE(platform::WriteFileReplacing(gTarget, "earlier alpha"));
  ASSERT_EQ(link(gTarget.c_str(), (dir + "/keyer.tga").c_str()), 0);
  gSeen = false;
  std::string error;
  bool done = true;
  {
    Hooks hooks(
        [](int fd) {
          if (!gSeen && PathOf(fd) == gTarget) {
            gSeen = true;  // its new bytes are written by now
            errno = EIO;
            return -1;
          }
          return SystemFsync(fd);
        },
        nullptr, false);
    platform::FileWriteGroup pair;
    ASSERT_TRUE(platform::WriteFileReplacing(main, "new main"));
    ASSERT_TRUE(platform::WriteFileReplacing(gTarget, "new alpha"));
    done = pair.Commit(&error);
  }
  EXPECT_TRUE(gSeen);
  EXPECT_FALSE(done);
  EXPECT_NE(error.find("was changed."), std::string::npos) << error;
  EXPECT_EQ(Contents(main), "earlier main");
  EXPECT_EQ(Contents(gTarget), "earlier alpha");
  EXPECT_EQ(Contents(dir + "/keyer.tga"), "earlier alpha");
}

TEST(WriteFileReplacingSystem, AttributesThatCannotBeGivenKeepTheFileInPlace) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  const std::string target = dir + "/promo.psd";
  ASSERT_TRUE(platform::WriteFileReplacing(target, "old"));
  if (setxattr(target.c_str(), "user.comment", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system here keeps no extended attributes (" << strerror(errno) << ")";
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  gNoAttributes = true;
  std::string error;
  const bool done = platform::WriteFileReplacing(target, "new", &error);
  gNoAttributes = false;
  EXPECT_TRUE(done) << error;
  EXPECT_EQ(Contents(target), "new");
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  char value[16];
  const ssize_t n = getxattr(target.c_str(), "user.comment", value, sizeof value);
  EXPECT_EQ(std::string(value, n > 0 ? static_cast<size_t>(n) : 0), "kept");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"promo.psd"});
}

// A save of a long name killed once its temporary file had a name (here where an unnamed file
// cannot be given a name, so a named one is written) leaves that file behind, its name cut
// short to fit yet a whole UTF-8 name; the next save of that target removes it.
TEST(WriteFileReplacingSystem, AKilledSaveOfALongNameLeavesNothingAfterTheNext) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  std::string name;
  for (int i = 0; i < 83; ++i) name += "\xE5\x90\x8D";  // 249 bytes
  const std::string target = dir + "/" + name + "ab.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(target, "old"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Hooks hooks(
        [](int fd) {
          if (IsNamedFile(fd)) raise(SIGKILL);
          return SystemFsync(fd);
        },
        nullptr, true);
    platform::WriteFileReplacing(target, "new");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::vector<std::string> left = Entries(dir);
  ASSERT_EQ(left.size(), 2u);
  const std::string& leftOver = left[0] == name + "ab.tga" ? left[1] : left[0];
  EXPECT_LE(leftOver.size(), 255u);
  EXPECT_EQ(QString::fromUtf8(leftOver.c_str()).toUtf8().toStdString(), leftOver);
  EXPECT_EQ(leftOver.rfind("." + name.substr(0, 3), 0), 0u) << leftOver;

  EXPECT_EQ(Contents(target), "old");

  Hooks hooks(nullptr, nullptr, true);
  ASSERT_TRUE(platform::WriteFileReplacing(target, "new"));
  EXPECT_EQ(Contents(target), "new");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{name + "ab.tga"});
}

}  // namespace
