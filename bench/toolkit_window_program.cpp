// The toolkit's own floor for a first window: a Qt program linked with the same Qt libraries as
// Vexmoor PRO that shows one window of five tabs with a button each and quits. startup_bench
// times it beside the program.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTabWidget tabs;
  for (const char* name : {"Main", "Extras", "Prefs", "Info", "Mini"})
    tabs.addTab(new QPushButton(name), name);
  tabs.show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return QApplication::exec();
}
