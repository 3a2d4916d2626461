// An empty Qt program with a 2 ms repeating timer: what the palette's idle tick is measured
// against (palette_idle_cpu.sh).
#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(2);
  return QApplication::exec();
}
