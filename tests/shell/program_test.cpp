#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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

namespace {

// A copy of the program in a folder laid out as the installed tree, its modules beside it as
// built unless `engine` names another engine module. Gives the program's path.
QString CopyProgram(const QString& dir, const QByteArray& engine = {}) {
  const QString bin = dir + "/bin", modules = bin + "/" + VXM_MODULES_FROM_BIN;
  if (!QDir().mkpath(bin) || !QDir().mkpath(modules)) return {};
  const QString program = bin + "/vexmoor";
  if (!QFile::copy(VXM_PROGRAM_BIN, program)) return {};
  const QFileInfo built(VXM_ENGINE_MODULE);
  for (const QFileInfo& m : QDir(built.absolutePath()).entryInfoList({"*.so"}, QDir::Files)) {
    const QString to = modules + "/" + m.fileName();
    if (m.fileName() == built.fileName() && !engine.isEmpty()) {
      QFile out(to);
      if (!out.open(QIODevice::WriteOnly) || out.write(engine) != engine.size()) return {};
    } else if (!QFile::copy(m.absoluteFilePath(), to)) {
      return {};
    }
  }
  return program;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A module that the system cannot load, for a library it needs that is missing or lacks a
// function it calls: the program says which at start, in a message over its first windows, names
// the function as C++ writes it, and ends once the message is answered; no work comes first.
TEST(Program, SaysAtStartWhichLibraryIsMissingAndEnds) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  const QByteArray engine = FileBytes(VXM_ENGINE_MODULE);
  ASSERT_TRUE(engine.contains("libvips-cpp.so.42"));
  struct Case {
    const char* name;
    QByteArray engine;    // the engine module of the copy
    const char* path;     // where the system looks first for libraries
    QByteArray expected;  // what the message says
  } cases[] = {
      {"a library missing", QByteArray(engine).replace("libvips-cpp.so.42", "libvips-cpx.so.42"),
       "", "the library libvips-cpx.so.42 could not be loaded"},
      // A libvips-cpp of the right name that has none of the functions the module calls.
      {"a function missing", engine, VXM_EMPTY_VIPS_CPP_DIR,
       "the library libvexmoor-engine.so could not be loaded (undefined symbol: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = CopyProgram(dir.path(), c.engine);
    ASSERT_FALSE(copy.isEmpty());
    XServer x;
    ASSERT_TRUE(x.Start(dir.path()));
    QProcessEnvironment env = x.env;
    if (*c.path) env.insert("LD_LIBRARY_PATH", c.path);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(copy, {});
    QByteArray said;
    program.setReadChannel(QProcess::StandardError);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && !said.contains("loaded (");)
      if (program.waitForReadyRead(200)) said += program.readAllStandardError();
    EXPECT_TRUE(said.contains(c.expected)) << said.data();
    // A function is named as C++ writes it.
    EXPECT_FALSE(said.contains("_Z")) << "a mangled name: " << said.data();
    if (QByteArray(c.expected).contains("symbol")) {
      EXPECT_TRUE(said.contains("vips::")) << said.data();
    }
    // The message waits for its answer; the program has not ended under it.
    EXPECT_FALSE(program.waitForFinished(500));
    EXPECT_TRUE(TypeUntilItEnds(program, env, "Return"))
        << "the program did not end after its message";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
  }
}

// A quit while the start-up check still loads a module (one that takes three seconds to load)
// waits for it and ends cleanly: no thread outlives the program's end.
TEST(Program, AQuitWhileAModuleLoadsEndsCleanly) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = CopyProgram(dir.path(), FileBytes(VXM_SLOW_MODULE));
  ASSERT_FALSE(copy.isEmpty());
  XServer x;
  ASSERT_TRUE(x.Start(dir.path()));
  QProcess program;
  program.setProcessEnvironment(x.env);
  program.start(copy, {});
  QString host;
  for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && host.isEmpty();
       QThread::msleep(50))
    host = Command("xdotool", {"search", "--onlyvisible", "--name", "^Image Host$"}, x.env);
  ASSERT_FALSE(host.isEmpty()) << "the host's window did not show";
  EXPECT_TRUE(TypeUntilItEnds(program, x.env, "ctrl+q", host.split('\n').first()));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().data();
}

// The program exports only what its modules call of it: none of the libraries' own names, so
// each library loaded later binds to itself.
TEST(Program, ExportsNoneOfItsLibrariesNames) {
  QProcess nm;
  nm.start("nm", {"-D", "--defined-only", "-C", VXM_PROGRAM_BIN});
  ASSERT_TRUE(nm.waitForFinished(20000));
  const QString exported = QString::fromUtf8(nm.readAllStandardOutput());
  ASSERT_TRUE(exported.contains("host::AllocatePixels")) << exported.toStdString();
  const QRegularExpression libraries(
      R"(\s(vips|g_|gtk_|pango|cairo|Fc|FT_|jpeg_|TIFF|curl_|Magick|avc1394|raw1394|rom1394)\S*$|vips::|Magick::)",
      QRegularExpression::MultilineOption);
  EXPECT_FALSE(exported.contains(libraries)) << exported.toStdString();
}

// Installed into a prefix and the tree moved elsewhere, with the build folder out of its reach,
// the program's host finds its modules and ImageMagick's limits from its own place: a Targa of
// 17000 x 10 opens. The desktop entry and icon are there.
TEST(Install, AMovedInstallOpensAWideTarga) {
  if (QStandardPaths::findExecutable("cmake").isEmpty()) GTEST_SKIP() << "needs cmake";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess install;
  install.start("cmake", {"--install", VXM_BUILD_DIR, "--prefix", dir.path() + "/first"});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().data();
  ASSERT_TRUE(QDir().rename(dir.path() + "/first", dir.path() + "/moved"));
  const QString tree = dir.path() + "/moved";
  EXPECT_TRUE(QFileInfo::exists(tree + "/bin/vexmoor"));
  EXPECT_TRUE(QFileInfo::exists(tree + "/share/applications/vexmoor.desktop"));
  EXPECT_TRUE(QFileInfo::exists(tree + "/share/icons/hicolor/scalable/apps/vexmoor.svg"));
  if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
    QProcess validate;
    validate.start("desktop-file-validate", {tree + "/share/applications/vexmoor.desktop"});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().data();
  }
  // The scenario harness beside the installed program: the same host, reaching the installed
  // modules and data the way the program does.
  const QString harness = tree + "/bin/vexmoor-scenario";
  ASSERT_TRUE(QFile::copy(VXM_SCENARIO_BIN, harness));
  // A Targa of 17000 x 10, stored from the top, 24 bits a pixel.
  QByteArray targa(18, '\0');
  targa[2] = 2;
  targa[12] = char(17000 & 0xFF);
  targa[13] = char(17000 >> 8);
  targa[14] = 10;
  targa[16] = 24;
  targa[17] = 0x20;
  targa += QByteArray(17000 * 10 * 3, '\x40');
  QFile tga(dir.path() + "/wide.tga");
  ASSERT_TRUE(tga.open(QIODevice::WriteOnly));
  tga.write(targa);
  tga.close();
  QFile scenario(dir.path() + "/wide.scn");
  ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
  scenario.write(("open " + dir.path() + "/wide.tga\ndescribe\n").toUtf8());
  scenario.close();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.start(harness, {scenario.fileName()});
  ASSERT_TRUE(run.waitForFinished(60000));
  const QString log = QString::fromUtf8(run.readAllStandardOutput());
  EXPECT_TRUE(log.contains("17000 x 10")) << log.toStdString() << run.readAllStandardError().data();
}

#endif
