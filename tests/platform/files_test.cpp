#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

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

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const QString& n :
       QDir(QString::fromStdString(dir))
           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    names.push_back(n.toStdString());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A save killed midway (here by the file size limit, which kills the writing process at its
// first byte beyond it) leaves no hidden file once the next save of that target is done. Only
// this program's own left-over goes: a temporary file that another save still holds stays, and
// so does every other file beside the target, whatever its name and whoever holds it.
TEST(WriteFileReplacing, NothingOfAKilledSaveOutlivesTheNextSave) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  const std::string target = dir + "/promo.tga";
  ASSERT_TRUE(platform::WriteFileReplacing(target, "old"));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    platform::WriteFileReplacing(target, std::string(4 << 20, 'x'));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(Contents(target), "old");

  // What a killed save leaves where the folder's file system cannot keep a temporary file
  // unnamed, or one that was killed as its file was named: a stale temporary file.
  std::ofstream(dir + "/.promo.tga.vexmoor-Ab12Cd") << std::string(1000, 'x');
  // A save of the same target that still runs holds its temporary file locked.
  const int running = open((dir + "/.promo.tga.vexmoor-Zz99zZ").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(running, 0);
  ASSERT_EQ(flock(running, LOCK_EX), 0);
  // Files that are no temporary file of this program's for this target.
  const char* const others[] = {
      ".promo.tga.backup",            // the user's own copy
      ".promo.tga.Ab12Cd",            // rsync's file in progress
      ".promo.tga.Qw34Er",            // another program's, held open for writing below
      ".promo.tga.notes",             //
      ".other.tga.vexmoor-Ab12Cd",    // this program's, of another target
      ".promo.tga.vexmoor-Ab12Cd7",   // not the program's name for a temporary file
      "promo.tga.vexmoor-Ab12Cd",     //
      ".promo.tga.vexmoor-Ab12Cd.x",  //
  };
  for (const char* other : others) std::ofstream(dir + "/" + other) << "keep";
  const int held = open((dir + "/.promo.tga.Qw34Er").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(held, 0);
  // Root may leave a left-over beside a file of someone else's; it is theirs to remove.
  const bool root = geteuid() == 0;
  if (root) {
    std::ofstream(dir + "/.promo.tga.vexmoor-Us3r00") << "theirs";
    ASSERT_EQ(chown((dir + "/.promo.tga.vexmoor-Us3r00").c_str(), 65534, 65534), 0);
  }

  ASSERT_TRUE(platform::WriteFileReplacing(target, "new"));
  EXPECT_EQ(Contents(target), "new");
  std::vector<std::string> kept(std::begin(others), std::end(others));
  kept.push_back(".promo.tga.vexmoor-Zz99zZ");
  kept.push_back("promo.tga");
  if (root) kept.push_back(".promo.tga.vexmoor-Us3r00");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir), kept);
  for (const char* other : others) EXPECT_EQ(Contents(dir + "/" + other), "keep") << other;
  close(held);
  close(running);
}

// Any name the system takes saves, up to its limit of 255 bytes, also one whose temporary
// file's name must be cut short within a character of several bytes.
TEST(WriteFileReplacing, EveryValidNameSaves) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  std::string japanese;  // 83 characters of 3 bytes each
  for (int i = 0; i < 83; ++i) japanese += "\xE5\x90\x8D";
  const std::string names[] = {
      std::string(247, 'a'),
      std::string(248, 'b'),
      std::string(255, 'c'),
      japanese,             // 249 bytes
      japanese + "ab.tga",  // 255 bytes
      "\xE5\x90\x8D" + std::string(252, 'd'),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    std::string error;
    EXPECT_TRUE(platform::WriteFileReplacing(dir + "/" + name, "new", &error)) << error;
    EXPECT_TRUE(platform::WriteFileReplacing(dir + "/" + name, "newer", &error)) << error;
    EXPECT_EQ(Contents(dir + "/" + name), "newer");
  }
  EXPECT_EQ(Entries(dir).size(), std::size(names));
}

// A replaced file keeps what the user gave it: its mode, its owner (where this process may
// give it) and its place behind a link; the link stays a link.
TEST(WriteFileReplacing, TheReplacedFileKeepsItsModeOwnerAndLinks) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);

  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/shared.tga", "old"));
  ASSERT_EQ(chmod((dir + "/shared.tga").c_str(), 0664), 0);
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/closed.tga", "old"));
  ASSERT_EQ(chmod((dir + "/closed.tga").c_str(), 0600), 0);
  for (const char* name : {"shared.tga", "closed.tga"}) {
    ASSERT_TRUE(platform::WriteFileReplacing(dir + "/" + name, "new"));
    EXPECT_EQ(Contents(dir + "/" + name), "new");
  }
  EXPECT_EQ(Mode(dir + "/shared.tga"), 0664u);
  EXPECT_EQ(Mode(dir + "/closed.tga"), 0600u);

  // A link to a file, a relative link through another link, and a link to no file yet.
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/real/a.tga", "old"));
  ASSERT_EQ(symlink((dir + "/real/a.tga").c_str(), (dir + "/a.tga").c_str()), 0);
  ASSERT_EQ(symlink("a.tga", (dir + "/b.tga").c_str()), 0);
  ASSERT_EQ(symlink("real/c.tga", (dir + "/c.tga").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/a.tga", "through a"));
  EXPECT_EQ(Contents(dir + "/real/a.tga"), "through a");
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/b.tga", "through b"));
  EXPECT_EQ(Contents(dir + "/real/a.tga"), "through b");
  ASSERT_TRUE(platform::WriteFileReplacing(dir + "/c.tga", "through c"));
  EXPECT_EQ(Contents(dir + "/real/c.tga"), "through c");
  for (const char* link : {"a.tga", "b.tga", "c.tga"}) {
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/" + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(Entries(dir + "/real"), (std::vector<std::string>{"a.tga", "c.tga"}));
  // A loop of links is refused, and nothing is made.
  ASSERT_EQ(symlink("loop2", (dir + "/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (dir + "/loop2").c_str()), 0);
  std::string error;
  EXPECT_FALSE(platform::WriteFileReplacing(dir + "/loop1", "x", &error));
  EXPECT_NE(error.find("loop1"), std::string::npos) << error;

  if (geteuid() == 0) {  // only root may give a file to another user
    ASSERT_EQ(chown((dir + "/shared.tga").c_str(), 4321, 4321), 0);
    ASSERT_TRUE(platform::WriteFileReplacing(dir + "/shared.tga", "theirs"));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/shared.tga").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }
}

// A file of two names (a hard link in another folder) is written in place: both names read the
// new contents and stay one file, as other image programs leave it. A full disk refuses the save
// before an old byte goes (a small disk of its own, mounted where this process may).
TEST(WriteFileReplacing, AFileOfSeveralNamesIsWrittenUnderEveryName) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  ASSERT_EQ(mkdir((dir + "/other").c_str(), 0755), 0);
  const std::string a = dir + "/a.psd", other = dir + "/other/a.psd";
  ASSERT_TRUE(platform::WriteFileReplacing(a, "old"));
  ASSERT_EQ(link(a.c_str(), other.c_str()), 0);
  ASSERT_TRUE(platform::WriteFileReplacing(a, "new, longer than the old"));
  ASSERT_TRUE(platform::WriteFileReplacing(other, "newer"));
  for (const std::string& name : {a, other}) EXPECT_EQ(Contents(name), "newer") << name;
  struct stat sa {
  }, so{};
  ASSERT_EQ(stat(a.c_str(), &sa), 0);
  ASSERT_EQ(stat(other.c_str(), &so), 0);
  EXPECT_EQ(sa.st_ino, so.st_ino);
  EXPECT_EQ(sa.st_nlink, 2u);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.psd", "other"}));

  // A disk of 64 KB of its own, in a process with mounts of its own, so nothing outlives it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string disk = dir + "/disk";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mkdir(disk.c_str(), 0755) != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(2);
    const std::string one = disk + "/one.psd", two = disk + "/two.psd";
    std::string error;
    const bool done = platform::WriteFileReplacing(one, "old") &&
                      link(one.c_str(), two.c_str()) == 0 &&
                      !platform::WriteFileReplacing(two, std::string(128 * 1024, 'x'), &error) &&
                      error == "The disk is full; \"" + two + "\" could not be written." &&
                      Contents(one) == "old";
    _exit(done ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no small disk can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a full disk lost the old bytes or said otherwise";
}

// The access ACL as the system keeps it: the owner, one named user, the group, the mask and
// the others, each with its rights (4 read, 2 write).
std::string AccessAcl(unsigned namedUser, unsigned rights, unsigned mask) {
  std::string acl;
  const auto put = [&acl](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  const struct {
    uint16_t tag, perm;
    uint32_t id;
  } entries[] = {{0x01, 6, ~0u},
                 {0x02, static_cast<uint16_t>(rights), namedUser},
                 {0x04, 4, ~0u},
                 {0x10, static_cast<uint16_t>(mask), ~0u},
                 {0x20, 4, ~0u}};
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[1024];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// A replaced file keeps its extended attributes and its access ACL: a named user keeps the
// right to write, and the group gains none (the mask is not the group's bits). A private file
// keeps its attributes but takes no ACL: it stays its owner's alone.
TEST(WriteFileReplacing, TheReplacedFileKeepsItsAttributesAndAcl) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  const std::string acl = AccessAcl(1234, 6, 6);
  for (const bool privately : {false, true}) {
    SCOPED_TRACE(privately ? "private" : "usual");
    const std::string path = dir + (privately ? "/keys" : "/a.psd");
    ASSERT_TRUE(platform::WriteFileReplacing(path, "old"));
    if (setxattr(path.c_str(), "user.comment", "the promo", 9, 0) != 0)
      GTEST_SKIP() << "the file system here keeps no extended attributes (" << strerror(errno)
                   << ")";
    if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "the file system here keeps no ACLs (" << strerror(errno) << ")";
    ASSERT_EQ(Mode(path), 0664u);  // the group's bits show the mask
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(privately ? platform::WritePrivateFileReplacing(path, "new")
                          : platform::WriteFileReplacing(path, "new"));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Attribute(path, "user.comment"), "the promo");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), privately ? "" : acl);
    EXPECT_EQ(Mode(path), privately ? 0600u : 0664u);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file, replaced whole
  }
}

// A save is allowed what the system allows the user, not what the mode bits seem to say: a
// file they may not write is refused, even where the folder would let a new file take its
// place; a file they may write is saved, even in a folder where no new file can be made (it is
// written over, and stays the same file). Run as an ordinary user (root writes anything).
TEST(WriteFileReplacing, ASaveIsAllowedWhatTheSystemAllowsTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "makes files of another user; runs as root";
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  auto make = [&](const std::string& name, mode_t mode) {
    ASSERT_TRUE(platform::WriteFileReplacing(dir + "/" + name, "old, by root"));
    ASSERT_EQ(chmod((dir + "/" + name).c_str(), mode), 0);
  };
  for (const auto& [folder, mode] :
       {std::pair{"shared", 0777}, {"closed", 0755}, {"sticky", 01777}}) {
    ASSERT_EQ(mkdir((dir + "/" + folder).c_str(), 0700), 0);
    ASSERT_EQ(chmod((dir + "/" + folder).c_str(), static_cast<mode_t>(mode)), 0);
  }
  make("shared/theirs.txt", 0644);
  make("closed/open.txt", 0666);
  make("closed/keys", 0666);
  make("sticky/open.txt", 0666);

  struct Case {
    std::string name;
    bool privately;
    std::string error;  // "" when it is saved
  };
  const Case cases[] = {
      {"shared/theirs.txt", false,
       "There is no permission to write \"" + dir + "/shared/theirs.txt\"."},
      {"closed/open.txt", false, ""},
      {"closed/new.txt", false, "There is no permission to write \"" + dir + "/closed/new.txt\"."},
      // A private file that cannot be made private is not written.
      {"closed/keys", true, "There is no permission to write \"" + dir + "/closed/keys\"."},
      // Only a file's owner may replace it in a shared folder with the sticky bit.
      {"sticky/open.txt", false, ""},
  };
  // An ordinary user's saves, in a process of its own: each answer on a line of its own.
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(1);
    std::string said;
    for (const Case& c : cases) {
      std::string error;
      const std::string path = dir + "/" + c.name;
      const bool saved = c.privately ? platform::WritePrivateFileReplacing(path, "new", &error)
                                     : platform::WriteFileReplacing(path, "new", &error);
      said += (saved ? "" : error.empty() ? "?" : error) + "\n";
    }
    (void)!write(answers[1], said.data(), said.size());
    _exit(0);
  }
  close(answers[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(answers[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(answers[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::istringstream lines(said);
  for (const Case& c : cases) {
    std::string answer;
    std::getline(lines, answer);
    EXPECT_EQ(answer, c.error) << c.name;
    const std::string path = dir + "/" + c.name;
    if (!QFileInfo::exists(QString::fromStdString(path))) continue;
    EXPECT_EQ(Contents(path), c.error.empty() ? "new" : "old, by root") << c.name;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << c.name;  // still root's file
  }
  for (const char* folder : {"shared", "closed", "sticky"})
    EXPECT_EQ(Entries(dir + "/" + folder).size(), folder == std::string("closed") ? 2u : 1u);
  EXPECT_EQ(Mode(dir + "/closed/keys"), 0666u);
}

// A damaged file kept beside: a copy under a name of its own, never over an earlier copy, and
// untouched by the sound file written in its place.
TEST(FileWriteGroup, APairTakesItsNamesTogetherOrNotAtAll) {
  // a.tga and b.tga written as a group; the second cannot take its name (its new file is gone
  // by then), so the first gets its earlier contents back. A first file of two names (written
  // in place) is given its earlier bytes back the same way.
  for (const bool twoNames : {false, true}) {
    SCOPED_TRACE(twoNames ? "first file with two names" : "plain files");
    QTemporaryDir dir;
    const std::string a = dir.path().toStdString() + "/a.tga";
    const std::string b = dir.path().toStdString() + "/b.tga";
    std::ofstream(a) << "earlier a";
    std::ofstream(b) << "earlier b";
    if (twoNames) {
      ASSERT_EQ(link(a.c_str(), (dir.path().toStdString() + "/a2.tga").c_str()), 0);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    {
      platform::FileWriteGroup dropped;
      ASSERT_TRUE(platform::WriteFileReplacing(a, "new a"));
    }
    EXPECT_EQ(Contents(a), "earlier a");
    platform::FileWriteGroup group;
    ASSERT_TRUE(platform::WriteFileReplacing(a, "new a"));
    ASSERT_TRUE(platform::WriteFileReplacing(b, "new b"));
    EXPECT_EQ(Contents(a) + Contents(b), "earlier aearlier b");  // nothing in place yet
    for (const QString& name :
         QDir(dir.path()).entryList({".b.tga.vexmoor-*"}, QDir::Hidden | QDir::Files))
      ASSERT_EQ(unlink((dir.path() + "/" + name).toStdString().c_str()), 0);
    std::string error;
    EXPECT_FALSE(group.Commit(&error));
    EXPECT_NE(error.find("  Neither \"" + a + "\" nor \"" + b + "\" was changed."),
              std::string::npos)
        << error;
    EXPECT_EQ(Contents(a), "earlier a");
    EXPECT_EQ(Contents(b), "earlier b");
    if (twoNames) {
      EXPECT_EQ(Contents(dir.path().toStdString() + "/a2.tga"), "earlier a");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

    platform::FileWriteGroup again;
    ASSERT_TRUE(platform::WriteFileReplacing(a, "new a"));
    ASSERT_TRUE(platform::WriteFileReplacing(b, "new b"));
    ASSERT_TRUE(again.Commit(&error)) << error;
    EXPECT_EQ(Contents(a) + Contents(b), "new anew b");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
  }
}

TEST(KeepDamagedCopy, KeepsEachDamagedFileBesideTheSoundOne) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string dir = tmp.path().toStdString();
  const std::string path = dir + "/prefs";
  ASSERT_TRUE(platform::WritePrivateFileReplacing(path, "damaged once"));
  EXPECT_EQ(platform::KeepDamagedCopy(path), path + " (damaged)");
  ASSERT_TRUE(platform::WritePrivateFileReplacing(path, "damaged twice"));
  EXPECT_EQ(platform::KeepDamagedCopy(path), path + " (damaged 2)");
  ASSERT_TRUE(platform::WritePrivateFileReplacing(path, "sound"));
  EXPECT_EQ(Contents(path + " (damaged)"), "damaged once");
  EXPECT_EQ(Contents(path + " (damaged 2)"), "damaged twice");
  EXPECT_EQ(Mode(path + " (damaged 2)"), 0600u);
  std::string error;
  EXPECT_EQ(platform::KeepDamagedCopy(dir + "/missing", &error), "");
  EXPECT_FALSE(error.empty());
}

// A read with a limit takes a file up to the limit whole and refuses a larger one whole, with
// the reason: a part never passes for the file.
TEST(ReadWholeFile, AFileOverTheLimitIsRefusedWhole) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string path = tmp.path().toStdString() + "/list";
  const size_t limit = 4u << 20;
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case c :
       {Case{0, true}, Case{limit, true}, Case{limit + 1, false}, Case{3 * limit, false}}) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(platform::WriteFileReplacing(path, std::string(c.size, 'x')));
    std::string bytes = "before", error;
    EXPECT_EQ(platform::ReadWholeFile(path, bytes, &error, limit), c.read);
    EXPECT_EQ(bytes.size(), c.read ? c.size : 0);
    EXPECT_EQ(error, c.read ? "" : "\"" + path + "\" is larger than 4 MB, too large to be read.");
  }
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
