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

}  // namespace

// The real program on a real X server with no window manager, as a user starts it: the host's
// window and the palette show, File > Quit (its shortcut, typed into the host's window) ends
// the program, and the preferences are written on the way out.
TEST(Program, StartsOnAnXServerAndQuitsFromTheFileMenu) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  QProcess xvfb;
  // The server picks a free display and says which.
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForReadyRead(10000));
  const QString display = ":" + QString::fromUtf8(xvfb.readAllStandardOutput()).trimmed();
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  env.insert("DISPLAY", display);
  env.insert("XDG_CONFIG_HOME", config.path());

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
  // Under load the first key can arrive before the window has the focus; type it again until
  // the program ends or time runs out.
  bool ended = false;
  for (QDeadlineTimer deadline(30000); !host.isEmpty() && !ended && !deadline.hasExpired();) {
    Command("xdotool", {"windowfocus", "--sync", host.split('\n').first()}, env);
    Command("xdotool", {"key", "ctrl+q"}, env);
    ended = program.waitForFinished(5000);
  }
  EXPECT_TRUE(ended) << "File > Quit did not end the program";
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(config.path() + "/Vexmoor PRO/" + kUserPrefsFileName));
  xvfb.terminate();
  xvfb.waitForFinished(5000);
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
  QProcess xvfb;
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForReadyRead(10000));
  const QString display = ":" + QString::fromUtf8(xvfb.readAllStandardOutput()).trimmed();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  env.insert("DISPLAY", display);
  env.insert("XDG_CONFIG_HOME", dir.path());

  QProcess program;
  program.setProcessEnvironment(env);
  program.start(copy, {});
  QByteArray said;
  program.setReadChannel(QProcess::StandardError);
  for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && !said.contains("libvips-cpx");)
    if (program.waitForReadyRead(200)) said += program.readAllStandardError();
  EXPECT_TRUE(said.contains("the library libvips-cpx.so.42 could not be loaded")) << said.data();
  // The message waits for its answer; the program has not ended under it.
  EXPECT_FALSE(program.waitForFinished(500));
  bool ended = false;
  for (QDeadlineTimer deadline(30000); !ended && !deadline.hasExpired();) {
    Command("xdotool", {"key", "Return"}, env);
    ended = program.waitForFinished(2000);
  }
  EXPECT_TRUE(ended) << "the program did not end after its message";
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

#endif
