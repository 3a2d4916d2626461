#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/variant.h"

class QWidget;

namespace platform {

class Control;
class MenuBar;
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
// destroys it.
class Window {
 public:
  enum class Frame {
    Document,        // an ordinary window
    ModalDialog,     // a dialog-looking window (it does not block the image host)
    Floating,        // floats over this program's windows
    GlobalFloating,  // floats over every window, the image host's included
  };
  enum class Placement { Default, MainScreenCentre };

  explicit Window(std::string className);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& ClassName() const;

  // Runs Layout, CreateControls and AddMenuHandlers, then the Open event, then shows the window
  // when its layout asked for that. Instance::Get calls it once per instance.
  void Construct();

  // Window settings, normally applied by Layout.
  void SetFrame(Frame frame);
  Frame GetFrame() const;
  void SetTitle(const std::string& title);
  std::string Title() const;
  void SetMinimumSize(int width, int height);
  void SetMaximumSize(int width, int height);
  void SetResizable(bool resizable);
  void SetCloseBox(bool closeBox);
  void SetPlacement(Placement placement);
  void SetVisibleAtCreation(bool visible);
  // The window's menu bar: its entries' shortcuts work while the window is in front, and the
  // bar is drawn in the window when `shown` is true.
  void SetMenuBar(MenuBar* bar, bool shown = false);
  MenuBar* GetMenuBar() const;
  // The process the window belongs to: this program's "vxmp" by default, "" for a floating
  // palette, which belongs to neither process.
  void SetProcess(const std::string& creator);
  const std::string& Process() const;
  // The process whose windows a floating window floats over.
  void SetFloaterProcess(const std::string& creator);
  const std::string& FloaterProcess() const;

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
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

  // Told once the window has closed; the getter uses it to forget the instance.
  void SetClosedCallback(std::function<void()> callback);

  // For the runtime's own parts: the top-level widget and the area the controls lie in.
  QWidget* Widget() const;
  QWidget* ContentWidget() const;
  // Shows or hides the controls as their containers (tab pages, group boxes) say.
  void UpdateControlVisibility();

 protected:
  // Construction hooks, in this order.
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}

 private:
  void Adopt(std::unique_ptr<Control> control);
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The single instance of a window class, reached through the class's getter:
//
//   class aboutwindow : public platform::Window { ... };
//   class aboutwindow& aboutwindow();  // the getter, named as the class
//
// Get creates the window on first use (the instance is known before its Open event runs, so
// the event may use the getter); when the window closes the instance is forgotten and the next
// Get makes a new one. Peek answers the instance without ever creating one.
template <class T>
class Instance {
 public:
  T& Get() {
    if (!window_) {
      window_ = new T();
      window_->SetClosedCallback([this] { window_ = nullptr; });
      window_->Construct();
    }
    return *window_;
  }
  T* Peek() const { return window_; }

 private:
  T* window_ = nullptr;
};

// Every window that exists and is not closed, oldest first.
std::vector<Window*> AllWindows();
// This program's front window: the active window when it is one of the runtime's.
Window* FrontWindow();
// Closes every window, newest first; each raises its Close event.
void CloseAllWindows();
// Destroys the windows that have closed (normally done by the event loop after each event).
void DestroyClosedWindows();

}  // namespace platform
