#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/variant.h"

namespace platform {

class Control;
class MenuBar;
class Window;

namespace internal {
// The runtime's own way to the toolkit objects behind its types (qt_access.h).
struct Access;
// Takes a new window into the runtime's keeping and builds it (Window::Construct).
Window& OpenWindow(std::unique_ptr<Window> window);
}  // namespace internal
// A menu command handler: returns whether it handled the command (this program's never do).
using MenuHandler = std::function<bool()>;

// Position and size in pixels; a control's are relative to its window's content area.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// A window of the runtime. Each window class derives from it, lays itself out in Layout,
// creates its controls in CreateControls, registers its menu handlers in AddMenuHandlers and
// answers the window events. Every class has one instance, reached through its getter (see
// Instance); a window is created hidden unless its layout asks to show it, and closing it
// destroys it. The runtime owns every window: they are made by Instance::Get or MakeWindow,
// never with new, and destroyed by the runtime once they have closed.
class Window {
 public:
  enum class Frame {
    Document,        // an ordinary window
    ModalDialog,     // a dialog-looking window (it does not block the image host)
    MovableModal,    // a dialog that takes every click and key while it shows, as a message
                     // box does; showing it does not wait (ShowModal does)
    Floating,        // floats over this program's windows
    GlobalFloating,  // a tool window of the image host's window (SetFloaterProcess): floats
                     // over it
    Sheet,           // a dialog without a title bar
  };
  enum class Placement { Default, MainScreenCentre };

  explicit Window(std::string className);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& ClassName() const;

  // Window settings, normally applied by Layout.
  void SetFrame(Frame frame);
  Frame GetFrame() const;
  void SetTitle(const std::string& title);
  std::string Title() const;
  void SetMinimumSize(int width, int height);
  void SetMaximumSize(int width, int height);
  void SetResizable(bool resizable);
  void SetCloseBox(bool closeBox);
  // Esc closes the window as its close box does, when no Cancel button answers it first.
  void SetEscCloses(bool closes);
  void SetPlacement(Placement placement);
  void SetVisibleAtCreation(bool visible);
  // Makes the window modal to `owner` (nullptr: to none): while it shows, the owner takes no
  // input, and it closes when the owner closes.
  void SetModalTo(Window* owner);
  Window* ModalTo() const;
  // The window's menu bar: its entries' shortcuts work while the window is in front, and the
  // bar is drawn in the window when `shown` is true.
  void SetMenuBar(MenuBar* bar, bool shown = false);
  MenuBar* GetMenuBar() const;
  // The process the window belongs to: this program's "vxmp" by default, "" for a floating
  // palette, which belongs to neither process.
  void SetProcess(const std::string& creator);
  const std::string& Process() const;
  // The process whose window a floating window floats over (the image host's when none is set).
  void SetFloaterProcess(const std::string& creator);
  const std::string& FloaterProcess() const;

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Shows the window and waits, in a nested loop, until one of its own handlers hides it (or
  // it closes); meanwhile it takes every click and key, and no timer starts anything.
  void ShowModal();
  // The content area in screen pixels. Setting Width or Height raises Event_Resized once the
  // window is built (not while Layout sizes it).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  // The window's own back colour, drawn when HasBackColor is on. A new colour shows at the next
  // turn of the event loop; Refresh and RefreshRect paint it at once.
  Color BackColor() const;
  void SetBackColor(Color color);
  bool HasBackColor() const;
  void SetHasBackColor(bool on);
  // Redraw at once (the work that follows blocks the event loop).
  void Refresh(bool eraseBackground = true);
  void RefreshRect(int left, int top, int width, int height, bool eraseBackground = true);
  // Raises Event_Close, hides the window and destroys it once the current event is over.
  void Close();
  bool Closed() const;

  // Controls, made by the window and found by name.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *control;
    Adopt(std::move(control));
    return ref;
  }
  Control* FindControl(const std::string& name) const;
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const;
  // The control that has the keyboard focus in this window, if any.
  Control* FocusControl() const;

  // The window's own menu handlers, by entry name.
  void AddMenuHandler(const std::string& entryName, MenuHandler handler);
  const MenuHandler* FindMenuHandler(const std::string& entryName) const;

  // Window events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}
  virtual void Event_EnableMenuItems() {}
  virtual void Event_Resized() {}
  // How an error that one of the window's handlers raised is shown by the runtime's guard
  // (dispatch.h): a plain message box, unless the window tells its errors its own way.
  virtual void ShowError(const std::string& message);

  // Told once, when the window closes or, if it never closed, when it is destroyed; the getter
  // uses it to forget the instance.
  void SetClosedCallback(std::function<void()> callback);

  // Shows or hides the controls as their containers (tab pages, group boxes) say.
  void UpdateControlVisibility();

 protected:
  // Construction hooks, in this order.
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}

 private:
  friend struct internal::Access;
  friend Window& internal::OpenWindow(std::unique_ptr<Window> window);
  // Runs Layout, CreateControls and AddMenuHandlers, then the Open event, then shows the window
  // when its layout asked for that. Once per window, when the runtime takes it.
  void Construct();
  // Tab moves through the controls in reading order: by rows from the top, each from the left.
  void SetTabOrderByReading();
  void Adopt(std::unique_ptr<Control> control);
  // After the program changed the window's size.
  void Resized();
  void TellClosed();
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Makes a window that no getter holds (a test's, a second instance), owned by the runtime like
// every other: built, its Open event run, shown if its layout says so, destroyed once closed.
template <class T, class... Args>
T& MakeWindow(Args&&... args) {
  auto made = std::make_unique<T>(std::forward<Args>(args)...);
  T& window = *made;
  internal::OpenWindow(std::move(made));
  return window;
}

// The single instance of a window class, reached through the class's getter:
//
//   class aboutwindow : public platform::Window { ... };
//   class aboutwindow& aboutwindow();  // the getter, named as the class
//
// Get creates the window on first use (the instance is known before its Open event runs, so
// the event may use the getter); when the window closes or is destroyed the instance is
// forgotten and the next Get makes a new one. Peek answers the instance without ever creating
// one. The runtime owns the window; the getter only points at it.
template <class T>
class Instance {
 public:
  Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() {
    if (window_) window_->SetClosedCallback(nullptr);
  }

  T& Get() {
    if (window_) return *window_;
    auto made = std::make_unique<T>();
    T& window = *made;
    window_ = &window;
    window.SetClosedCallback([this] { window_ = nullptr; });
    internal::OpenWindow(std::move(made));
    return window;  // even when its Open event closed it again
  }
  T* Peek() const { return window_; }

 private:
  T* window_ = nullptr;
};

// How a window shown with ShowModal waits for its answer. The desktop's runs a nested event
// loop; tests and the harness put in one that answers at once (test_services.h).
class ModalWindowService {
 public:
  virtual ~ModalWindowService() = default;
  // Shows the window and returns once it is hidden or closed.
  virtual void Run(Window& window) = 0;
};
// Installs a realisation (nullptr restores the desktop's); returns the previous one.
ModalWindowService* SetModalWindowService(ModalWindowService* service);

// Every window that exists and is not closed, oldest first.
std::vector<Window*> AllWindows();
// This program's front window: the active window when it is one of the runtime's.
Window* FrontWindow();
// Closes every window, newest first; each raises its Close event.
void CloseAllWindows();
// Destroys the windows that have closed (normally done by the event loop after each event).
void DestroyClosedWindows();

}  // namespace platform
