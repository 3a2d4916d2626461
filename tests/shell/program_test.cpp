#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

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

#endif
