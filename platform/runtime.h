#pragma once
#include <functional>
#include <string>

// The runtime's application level: the application events, the event loop and quitting, nested
// loops, the beep and the browser, and what observers (the acceptance harness, tests) are told.

namespace platform {

// One thing a person would notice, as the runtime reports it to its observers.
struct RuntimeEvent {
  enum Kind {
    MessageShown,         // text: the message; detail: the button that answered it
    FrontProcessChanged,  // text: the creator code now in front ("" for another program)
    WindowShown,          // text: the window's class name
    WindowHidden,         // text: the window's class name
    Beep,
    AddressOpened,     // text: the address
    FileDialogShown,   // text: the prompt; detail: the answer ("" when cancelled)
    ColorPickerShown,  // text: the prompt; detail: the colour chosen as "R,G,B" ("" cancelled)
  };
  Kind kind;
  std::string text;
  std::string detail;
};
using RuntimeObserver = std::function<void(const RuntimeEvent&)>;
// Observers see every event in order; the returned id removes one again.
int AddRuntimeObserver(RuntimeObserver observer);
void RemoveRuntimeObserver(int id);
// Used by the runtime's own parts to report an event.
void NotifyRuntime(RuntimeEvent::Kind kind, const std::string& text,
                   const std::string& detail = {});

// The application object's events, raised by the runtime.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void Open() {}             // once, as the first event of the event loop
  virtual void Close() {}            // once, when the program quits, after every window closed
  virtual void Deactivate() {}       // whenever this program stops being the front process
  virtual void EnableMenuItems() {}  // whenever the menus' enabled state is brought up to date
};
// Installs the delegate (nullptr removes it); returns the previous one.
ApplicationDelegate* SetApplicationDelegate(ApplicationDelegate* delegate);
ApplicationDelegate* CurrentApplicationDelegate();

// Runs the event loop, raising the delegate's Open first; returns the exit code once Quit has
// ended it. Windows closing never end the loop by themselves.
int RunEventLoop();
// The runtime's quit command: closes every window (each raises its Close event), raises the
// application's Close event and ends the event loop. Calls while quitting do nothing.
void Quit();
bool Quitting();
// Asked by Quit before anything closes, whoever asked to quit (a Quit menu entry, a close box
// that quits): false keeps the program going, as when the user cancels saving a document.
// One at a time; an empty function removes it.
void SetQuitConfirmation(std::function<bool()> confirm);

// Nested loops (message boxes, file dialogs). While one runs, timers start nothing and
// deliveries (HTTP pages) wait until the last one has ended.
int ModalDepth();
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};
// Runs fn at once, or as soon as no nested loop runs any more.
void RunWhenIdle(std::function<void()> fn);

// The system beep and the default web browser.
class SystemService {
 public:
  virtual ~SystemService() = default;
  virtual void Beep() = 0;
  virtual void ShowURL(const std::string& url) = 0;
};
// Installs a realisation (nullptr restores the desktop's); returns the previous one.
SystemService* SetSystemService(SystemService* service);
void Beep();
void ShowURL(const std::string& url);

// Puts the runtime back as it was at start: quitting over, no nested loop. For tests and the
// acceptance harness, which run many programs in one process.
void ResetRuntimeState();

}  // namespace platform
