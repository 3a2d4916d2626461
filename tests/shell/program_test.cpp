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
#include "ftp/favourites.h"
#include "vexmoor_build_stamp.h"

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

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A module of the copy made from the one built: its file name, and the bytes it has instead.
struct Replaced {
  QString file;
  QByteArray bytes;
};

// A copy of a program (`from`) in a folder laid out as the installed tree, its modules beside it
// as built but for the one replaced. Gives the copy's path.
QString CopyProgram(const QString& dir, const Replaced& replaced = {},
                    const QString& from = VXM_PROGRAM_BIN) {
  const QString bin = dir + "/bin", modules = bin + "/" + VXM_MODULES_FROM_BIN;
  if (!QDir().mkpath(bin) || !QDir().mkpath(modules)) return {};
  const QString program = bin + "/" + QFileInfo(from).fileName();
  if (!QFile::copy(from, program)) return {};
  const QFileInfo built(VXM_ENGINE_MODULE);
  for (const QFileInfo& m : QDir(built.absolutePath()).entryInfoList({"*.so"}, QDir::Files)) {
    const QString to = modules + "/" + m.fileName();
    if (m.fileName() == replaced.file) {
      QFile out(to);
      if (!out.open(QIODevice::WriteOnly) || out.write(replaced.bytes) != replaced.bytes.size())
        return {};
    } else if (!QFile::copy(m.absoluteFilePath(), to)) {
      return {};
    }
  }
  return program;
}

// The module as built, with `from` written `to` (of the same length) in it.
Replaced Patched(const QString& file, const QByteArray& from, const QByteArray& to) {
  QByteArray bytes = FileBytes(QFileInfo(VXM_ENGINE_MODULE).absolutePath() + "/" + file);
  return {file, bytes.contains(from) ? bytes.replace(from, to) : QByteArray()};
}

// The host's window, once it shows (empty when it does not).
QString HostWindow(const QProcessEnvironment& env) {
  QString host;
  for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && host.isEmpty();
       QThread::msleep(50))
    host = Command("xdotool", {"search", "--onlyvisible", "--name", "^Image Host$"}, env);
  return host.split('\n').first();
}

// Runs `steps` as a scenario file `file` with the harness `harness` on the offscreen platform,
// and gives what it printed.
QString RunScenario(const QString& harness, const QString& file, const QByteArray& steps) {
  QFile scenario(file);
  if (!scenario.open(QIODevice::WriteOnly) || scenario.write(steps) != steps.size()) return {};
  scenario.close();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.start(harness, {file});
  run.waitForFinished(60000);
  return QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
}

}  // namespace

// A module that the system cannot load, for a library it needs that is missing or lacks a
// function it calls, or one of another build. The engine's is said at start, in a message over
// the first windows that names the function as C++ writes it, and the program ends once the
// message is answered. Without the FTP or FireWire libraries the program starts and runs on:
// those say so when the user turns to them.
TEST(Program, SaysAtStartWhichLibraryIsMissingAndEnds) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  const QString engine = QFileInfo(VXM_ENGINE_MODULE).fileName();
  QByteArray otherBuild = VXM_BUILD_STAMP;
  otherBuild[otherBuild.size() - 1] = otherBuild.endsWith('0') ? '1' : '0';
  struct Case {
    const char* name;
    Replaced module;      // the module of the copy that is not as built
    const char* path;     // where the system looks first for libraries
    QByteArray expected;  // what the message says; nothing: the program runs on
  } cases[] = {
      {"a library missing", Patched(engine, "libvips-cpp.so.42", "libvips-cpx.so.42"), "",
       "the library libvips-cpx.so.42 could not be loaded"},
      // A libvips-cpp of the right name that has none of the functions the module calls.
      {"a function missing",
       {},
       VXM_EMPTY_VIPS_CPP_DIR,
       "the library libvexmoor-engine.so could not be loaded (undefined symbol: "},
      {"a module of another build", Patched(engine, VXM_BUILD_STAMP, otherBuild), "",
       "the library libvexmoor-engine.so is of another build of Vexmoor PRO (" + otherBuild +
           ") than the program (" VXM_BUILD_STAMP ")"},
      {"FTP's library missing", Patched("libvexmoor-ftp.so", "libcurl.so.4", "libcurx.so.4"), "",
       ""},
      {"FireWire's library missing",
       Patched("libvexmoor-firewire.so", "libavc1394.so.0", "libavx1394.so.0"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.module.file.isEmpty()) {
      ASSERT_FALSE(c.module.bytes.isEmpty()) << "nothing to replace";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In a folder whose name holds what the loader puts between a library and its reason.
    const QString copy = CopyProgram(dir.path() + "/Ordner: neu", c.module);
    ASSERT_FALSE(copy.isEmpty());
    XServer x;
    ASSERT_TRUE(x.Start(dir.path()));
    QProcessEnvironment env = x.env;
    if (*c.path) env.insert("LD_LIBRARY_PATH", c.path);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(copy, {});
    if (c.expected.isEmpty()) {
      // Input waits for the engine: a quit typed is taken once it has opened, and nothing was
      // said.
      const QString host = HostWindow(env);
      ASSERT_FALSE(host.isEmpty()) << "the host's window did not show";
      // Time for a message at start, which would hold the quit, to come.
      EXPECT_FALSE(program.waitForFinished(1500));
      EXPECT_TRUE(TypeUntilItEnds(program, env, "ctrl+q", host));
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(program.exitCode(), 0);
      const QByteArray said = program.readAllStandardError();
      EXPECT_FALSE(said.contains("Vexmoor PRO")) << said.data();
      continue;
    }
    QByteArray said;
    program.setReadChannel(QProcess::StandardError);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && !said.contains(")\n");)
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

// Without FTP's library the message comes when the user turns to FTP: Save on the save window's
// FTP tab and a quick save to FTP say which library is missing, before anything is asked for or
// written;
// the save window stays usable, and a quick save to a folder works.
TEST(Program, WithoutFtpsLibraryAnFtpSaveSaysSoAndALocalSaveWorks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Replaced ftp = Patched("libvexmoor-ftp.so", "libcurl.so.4", "libcurx.so.4");
  ASSERT_FALSE(ftp.bytes.isEmpty());
  const QString harness = CopyProgram(dir.path(), ftp, VXM_SCENARIO_BIN);
  ASSERT_FALSE(harness.isEmpty());
  // No favourite either: the library is what is missing first.
  const QString log = RunScenario(harness, dir.path() + "/ftp.scn", R"(start
new-document 200 150
save-as $TMP/promo.psd
click mainwindow saveprodfilebutton
tab savewindow TabPanel1 FTP
click savewindow saveprodfilebutton
save-window
set savefiletype 0
set savefileformat 4
set enablequicksave 1
set quicksavetype 1
click mainwindow saveprodfilebutton
set quicksavetype 0
set defaultsavedir $TMP/
click mainwindow saveprodfilebutton
)");
  EXPECT_EQ(log.count("message \"Vexmoor PRO cannot deliver by FTP: the library libcurx.so.4 could "
                      "not be loaded (cannot open shared object file: No such file or directory)."),
            2)
      << log.toStdString();
  EXPECT_TRUE(log.contains(", status \"\", Save Alpha Channel")) << log.toStdString();
  EXPECT_TRUE(log.contains("Save enabled")) << log.toStdString();
  EXPECT_FALSE(log.contains("window shown: quickftpwindow")) << log.toStdString();
  // Only the local save wrote a file.
  EXPECT_EQ(log.count("host: saved"), 1) << log.toStdString();
  EXPECT_TRUE(log.contains("host: saved $TMP/promo.tga: Targa 24 bits, 200 x 150"))
      << log.toStdString();
}

// While the engine loads (slowly, as from a slow disk), the program takes no input: a quit typed
// then does nothing, so no work can be made before a missing library would be said. Once it has
// loaded, the same key quits.
TEST(Program, TakesNoInputUntilTheEngineHasLoaded) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
      QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = CopyProgram(
      dir.path(), {QFileInfo(VXM_ENGINE_MODULE).fileName(), FileBytes(VXM_SLOW_MODULE)});
  ASSERT_FALSE(copy.isEmpty());
  XServer x;
  ASSERT_TRUE(x.Start(dir.path()));
  QProcessEnvironment env = x.env;
  const QString gate = dir.path() + "/loaded";
  env.insert("VXM_SLOW_MODULE_GATE", gate);
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(copy, {});
  const QString host = HostWindow(env);
  ASSERT_FALSE(host.isEmpty()) << "the host's window did not show";
  Command("xdotool", {"windowfocus", "--sync", host}, env);
  for (int i = 0; i < 3; ++i) Command("xdotool", {"key", "ctrl+q"}, env);
  EXPECT_FALSE(program.waitForFinished(1500)) << "a key was taken while the engine loaded";
  QFile(gate).open(QIODevice::WriteOnly);
  EXPECT_TRUE(TypeUntilItEnds(program, env, "ctrl+q", host));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().data();
}

// The program exports nothing of its own, its modules being handed what they call of it, and
// none of the libraries' names, so each library loaded later binds to itself.
TEST(Program, ExportsNoneOfItsLibrariesNames) {
  QProcess nm;
  nm.start("nm", {"-D", "--defined-only", "-C", VXM_PROGRAM_BIN});
  ASSERT_TRUE(nm.waitForFinished(20000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().data();
  const QString exported = QString::fromUtf8(nm.readAllStandardOutput());
  const QRegularExpression ownOrLibraries(
      R"(host::|platform::|palette::|save::|ftp::|capture::|\s(vips|g_|gtk_|pango|cairo|Fc|FT_|jpeg_|TIFF|curl_|Magick|avc1394|raw1394|rom1394)\S*$|vips::|Magick::)",
      QRegularExpression::MultilineOption);
  EXPECT_FALSE(exported.contains(ownOrLibraries)) << exported.toStdString();
}

namespace {

// Installs the build into a prefix; gives what the installer complained of, empty when it went
// well.
std::string InstallInto(const QString& prefix) {
  QProcess install;
  install.start("cmake", {"--install", VXM_BUILD_DIR, "--prefix", prefix});
  if (!install.waitForFinished(60000)) return "cmake --install did not end";
  if (install.exitCode() == 0) return {};
  return install.readAllStandardError().toStdString();
}

}  // namespace

// Installed into a prefix and the tree moved elsewhere, with the build folder out of its reach,
// the program's host finds its modules and ImageMagick's limits from its own place: a Targa of
// 17000 x 10 opens. The desktop entry and icon are there.
TEST(Install, AMovedInstallOpensAWideTarga) {
  if (QStandardPaths::findExecutable("cmake").isEmpty()) GTEST_SKIP() << "needs cmake";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(InstallInto(dir.path() + "/first"), "");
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
  const QString log = RunScenario(harness, dir.path() + "/wide.scn",
                                  ("open " + dir.path() + "/wide.tga\ndescribe\n").toUtf8());
  EXPECT_TRUE(log.contains("17000 x 10")) << log.toStdString();
}

// What a distribution takes besides the program: AppStream metainfo that its validator accepts
// beside the desktop entry it names, and a manual page that renders without a warning and names
// the files the program keeps.
TEST(Install, GivesMetainfoAndAManualPage) {
  if (QStandardPaths::findExecutable("cmake").isEmpty()) GTEST_SKIP() << "needs cmake";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tree = dir.path() + "/usr";
  ASSERT_EQ(InstallInto(tree), "");
  ASSERT_TRUE(QFileInfo::exists(tree + "/share/metainfo/pro.vexmoor.Vexmoor.metainfo.xml"));
  const QString page = tree + "/share/man/man1/vexmoor.1";
  ASSERT_TRUE(QFileInfo::exists(page));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C.UTF-8");
  if (!QStandardPaths::findExecutable("appstreamcli").isEmpty()) {
    // The tree as a system's root: the validator finds the metainfo and the desktop entry under
    // usr/share, as it would in a package.
    QProcess validate;
    validate.setProcessEnvironment(env);
    validate.start("appstreamcli", {"validate-tree", "--no-net", dir.path()});
    ASSERT_TRUE(validate.waitForFinished(60000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().data();
  }
  if (!QStandardPaths::findExecutable("man").isEmpty()) {
    env.insert("MANWIDTH", "100");
    QProcess man;
    man.setProcessEnvironment(env);
    man.start("man", {"--warnings", "-l", page});
    ASSERT_TRUE(man.waitForFinished(60000));
    EXPECT_EQ(man.exitCode(), 0);
    EXPECT_EQ(man.readAllStandardError().toStdString(), "");
    const QString text = QString::fromUtf8(man.readAllStandardOutput());
    for (const QString& named : {QString(kUserPrefsFileName), QString(ftp::kFavouritesFileName),
                                 QString("./run.sh"), QString("./test.sh")})
      EXPECT_TRUE(text.contains(named)) << named.toStdString() << "\n" << text.toStdString();
  }
}

#endif
