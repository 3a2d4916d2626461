// One QApplication for the whole test run, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "host/image_host.h"

int main(int argc, char** argv) {
  // Before any thread starts, as the program does.
  host::engine::PrepareProcess();
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
