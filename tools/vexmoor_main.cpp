// Vexmoor PRO: the program and, beside it, the image host it drives, with the host's window.
#include <QApplication>
#include <iostream>

#include "host/host_window.h"
#include "host/image_host.h"
#include "palette/shortcuts.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/script_runtime.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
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
  return code;
}
