#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "app/prefs_file.h"

#ifdef VXM_PROGRAM_BIN

TEST(Program, WithoutADisplayItSaysSoAndStops) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(VXM_PROGRAM_BIN, {});
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_NE(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardError().contains("needs a graphical display"));
}

namespace {

// Runs a command to its end and gives what it printed.
QString Command(const QString& command, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(command, args);
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A virtual X server of the test's own, with no window manager, ended with the test.
class XServer {
 public:
  ~XServer() {
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
  }
  // Starts it; `env` is then the environment of a program on it, its preferences in `config`.
  bool Start(const QString& config) {
    // The server picks a free display and says which.
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!xvfb_.waitForReadyRead(10000)) return false;
    env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
    env.insert("DISPLAY", ":" + QString::fromUtf8(xvfb_.readAllStandardOutput()).trimmed());
    env.insert("XDG_CONFIG_HOME", config);
    return true;
  }
  QProcessEnvironment env;

 private:
  QProcess xvfb_;
};

// Types a key, into `window` when one is named, until the program ends or time runs out (under
// load the first key can arrive before the window has the focus); a program that does not end
// is killed. Whether it ended.
bool TypeUntilItEnds(QProcess& program, const QProcessEnvironment& env, const QString& key,
                     const QString& window = {}) {
  bool ended = false;
  for (QDeadlineTimer deadline(30000); !ended && !deadline.hasExpired();) {
    if (!window.isEmpty()) Command("xdotool", {"windowfocus", "--sync", window}, env);
    Command("xdotool", {"key", key}, env);
    ended = program.waitForFinished(5000);
  }
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  return ended;
}

}  // namespace

// The real program on a real X server with no window manager, as a user starts it: the host's
// window and the palette show, File > Quit (its shortcut, typed into the host's window) ends
// the program, and the preferences are written on the way out.
TEST(Program, StartsOnAnXServerAndQuitsFromTheFileMenu) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  XServer x;
  ASSERT_TRUE(x.Start(config.path()));
  const QProcessEnvironment& env = x.env;

  QProcess program;
  program.setProcessEnvironment(env);
  program.start(VXM_PROGRAM_BIN, {});
  QString host, palette;
  for (QDeadlineTimer deadline(20000);
       !deadline.hasExpired() && (host.isEmpty() || palette.isEmpty()); QThread::msleep(200)) {
    host = Command("xdotool", {"search", "--onlyvisible", "--name", "^Image Host$"}, env);
    palette = Command("xdotool", {"search", "--onlyvisible", "--name", "^Vexmoor PRO$"}, env);
  }
  EXPECT_FALSE(host.isEmpty()) << "the host's window did not show";
  EXPECT_FALSE(palette.isEmpty()) << "the palette did not show";
  EXPECT_TRUE(!host.isEmpty() && TypeUntilItEnds(program, env, "ctrl+q", host.split('\n').first()))
      << "File > Quit did not end the program";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(config.path() + "/Vexmoor PRO/" + kUserPrefsFileName));
}

// A copy of the program whose engine library has another name, as if it were missing: the
// program says which library at start, in a message over its first windows, and ends once the
// message is answered; no picture work comes first.
TEST(Program, SaysAtStartWhichLibraryIsMissingAndEnds) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  QFile original(VXM_PROGRAM_BIN);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  QByteArray bytes = original.readAll();
  if (!bytes.contains("libvips-cpp.so.42"))
    GTEST_SKIP() << "the engine is linked as usual: the system refuses to start without it";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.path() + "/vexmoor";
  {
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.replace("libvips-cpp.so.42", "libvips-cpx.so.42"));
    out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
  }
  XServer x;
  ASSERT_TRUE(x.Start(dir.path()));

  QProcess program;
  program.setProcessEnvironment(x.env);
  program.start(copy, {});
  QByteArray said;
  program.setReadChannel(QProcess::StandardError);
  for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && !said.contains("libvips-cpx");)
    if (program.waitForReadyRead(200)) said += program.readAllStandardError();
  EXPECT_TRUE(said.contains("the library libvips-cpx.so.42 could not be loaded")) << said.data();
  // The message waits for its answer; the program has not ended under it.
  EXPECT_FALSE(program.waitForFinished(500));
  EXPECT_TRUE(TypeUntilItEnds(program, x.env, "Return"))
      << "the program did not end after its message";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
}

#endif
