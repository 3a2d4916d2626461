// The engine's headers before the toolkit's, whose keywords they use as names.
#include <vips/vips8>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

namespace {

// An option object of the engine is made by inline code of the program, from the program's copy
// of its vtable; deleted before any call into the engine, its destructor is reached through
// that copy and opens the engine. In a process of its own, where nothing has opened it yet.
TEST(LazyLibrariesDeathTest, AnEngineObjectMadeBeforeTheEngineOpensIsDeletedSoundly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Through a pointer the compiler cannot see into, so the destructor is found in the
        // vtable and not called directly.
        vips::VOption* volatile option = vips::VImage::option();
        delete option;
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

#ifdef VXM_SCENARIO_BIN
// A copy of the harness with one name changed, as after an update of the system's libraries: a
// library gone, or a function gone from it. Opening a picture says so as the host's error, and
// the document made before stays; nothing ends the program.
TEST(LazyLibraries, AMissingLibraryOrFunctionIsAnErrorAndTheWorkStays) {
  QFile original(VXM_SCENARIO_BIN);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  if (!bytes.contains("libvips-cpp.so.42"))
    GTEST_SKIP() << "the engine is linked as usual: the system refuses to start without it";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile picture(dir.path() + "/red.jpg");
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(60, '\0'));
  picture.close();
  QFile scenario(dir.path() + "/open.scn");
  ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
  scenario.write("new-document 100 100\nopen red.jpg\ndescribe\n");
  scenario.close();

  // A function's name is replaced where it stands whole, between the zeros of a string table.
  auto whole = [](const char* name) { return QByteArray(1, '\0') + name + QByteArray(1, '\0'); };
  struct Case {
    QByteArray from, to;
    const char* said;
  };
  for (const Case& c : {
           Case{"libvips-cpp.so.42", "libvips-cpx.so.42",
                "the library libvips-cpx.so.42 could not be loaded"},
           Case{whole("vips_init"), whole("vips_inix"),
                "the library libvips.so.42 has no function vips_inix"},
       }) {
    const QString copy = dir.path() + "/harness";
    QFile::remove(copy);
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(bytes).replace(c.from, c.to));
    out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
    out.close();
    QProcess run;
    run.setWorkingDirectory(dir.path());
    run.start(copy, {dir.path() + "/open.scn"});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString log = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.said;
    EXPECT_TRUE(log.contains(c.said)) << log.toStdString();
    EXPECT_TRUE(log.contains("document Untitled-1: 100 x 100")) << log.toStdString();
  }
}
#endif

}  // namespace
