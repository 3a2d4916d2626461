// Vexmoor PRO: the program and, beside it, the image host it drives, with the host's window.
#include <QApplication>
#include <QTimer>
#include <iostream>
#include <string>
#include <thread>

#include "host/host_window.h"
#include "host/image_host.h"
#include "palette/shortcuts.h"
#include "platform/dialogs.h"
#include "platform/dispatch.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/script_runtime.h"
#include "shell/startup.h"

namespace {

// The program's modules, which it opens on first use, are opened now, on a thread of their own,
// once the first window has shown: a library missing is said at once, before any work, not at
// the first picture. The modules are then loaded for that picture. The thread ends before the
// program does: a quit while a library loads waits for it.
class LibraryCheck : public QObject {
 public:
  LibraryCheck() { qApp->installEventFilter(this); }
  ~LibraryCheck() override {
    if (thread_.joinable()) thread_.join();
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !started_) {
      started_ = true;
      qApp->removeEventFilter(this);
      // After this paint and the rest of the first windows' own.
      QTimer::singleShot(0, this, [this] { Start(); });
    }
    return false;
  }

 private:
  void Start() {
    thread_ = std::thread([this] {
      std::string problem = platform::OpenModules();
      if (problem.empty()) return;
      QMetaObject::invokeMethod(
          this, [problem] { Refuse(problem); }, Qt::QueuedConnection);
    });
  }

  // Without one of its libraries the program cannot keep what a user would make: it says
  // which, and ends as it would have refused to start.
  static void Refuse(const std::string& problem) {
    refused = true;
    std::cerr << "Vexmoor PRO: " << problem << "\n";
    platform::Dispatch(nullptr, [&problem] {
      platform::MsgBox("Vexmoor PRO cannot run: " + problem +
                       ".  Please install Vexmoor PRO again, with the libraries it needs.");
    });
    platform::Quit();
  }

  bool started_ = false;
  std::thread thread_;

 public:
  static inline bool refused = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: the environment stays as it is from here on.
  host::engine::PrepareProcess();
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::cerr << "Vexmoor PRO needs a graphical display, and none was found: neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set.  Start it from a desktop session, or under xvfb-run.\n";
    return 1;
  }
  // Left to the system at exit: the toolkit's tear-down would load the font database only to
  // free it again.
  new QApplication(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexmoor PRO"));

  host::ImageHost host;
  LibraryCheck check;
  platform::SetScriptEngine(&host);
  host::HostWindow window(host);
  // Closing the host's window or its File > Quit quits the whole program, as the program's own
  // File > Quit does.
  window.SetQuitHandler([] { platform::Quit(); });
  // With the palette's shortcuts on, their keys are theirs: the host's menus give them up.
  window.SetTakenKeys([](const platform::KeyChord& k) { return palette::ShortcutTakes(k); });
  // However the program is asked to quit, documents with unsaved changes are asked about first,
  // then an FTP delivery still sending.
  platform::SetQuitConfirmation([&window] { return window.ConfirmQuit() && shell::ConfirmQuit(); });
  // The host's window first shows when start-up brings the host forward, once the palette it
  // is placed beside exists.
  platform::RegisterProcess(platform::kHostCreator, [&window] { window.BringForward(); });

  const int code = shell::_Main();

  platform::SetQuitConfirmation({});
  platform::UnregisterProcess(platform::kHostCreator);
  platform::SetScriptEngine(nullptr);
  return LibraryCheck::refused ? 1 : code;
}
