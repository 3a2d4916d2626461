// Vexmoor PRO: the program and, beside it, the image host it drives, with the host's window.
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "host/engine.h"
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

// The engine, without which the program can do nothing, is opened once the first window has
// shown, on a thread of its own, so that the windows show first. Until it has answered, the
// program takes no input and its timers start nothing: no work is made that a missing library
// would then end. A library missing is said at once, and the program ends. The modules of what
// else the program does are opened after it on the same thread, as their first use would; one
// that does not open says so at that use. The thread ends before the program does: a quit while
// a library loads (a window manager's close box) waits for it.
class StartCheck : public QObject {
 public:
  StartCheck() {
    hold_.emplace();
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  }
  ~StartCheck() override {
    if (thread_.joinable()) thread_.join();
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !started_) {
      started_ = true;
      // After this paint and the rest of the first windows' own.
      QTimer::singleShot(0, this, [this] { Start(); });
    }
    return hold_ && IsInput(e->type());
  }

  static inline bool refused = false;

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

  void Start() {
    thread_ = std::thread([this] {
      std::string problem;
      try {
        host::engine::Get();
      } catch (const platform::LibraryError& e) {
        problem = e.problem();
      }
      QMetaObject::invokeMethod(
          this, [this, problem] { Answered(problem); }, Qt::QueuedConnection);
      platform::PreloadModules();
    });
  }

  void Answered(const std::string& problem) {
    hold_.reset();
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    if (problem.empty()) return;
    // Nothing can have been made yet: the user is told, and the program ends as it would have
    // refused to start.
    refused = true;
    std::cerr << "Vexmoor PRO: " << problem << "\n";
    platform::Dispatch(nullptr, [&problem] {
      platform::MsgBox("Vexmoor PRO cannot run: " + problem + ".  " + platform::kInstallAgain);
    });
    platform::Quit();
  }

  bool started_ = false;
  // While the engine is not known to open, as while a message box is up: ticks start nothing.
  std::optional<platform::ModalScope> hold_;
  std::thread thread_;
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
  StartCheck check;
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
  return StartCheck::refused ? 1 : code;
}
