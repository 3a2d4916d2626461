/*
 * Keeps a tree of menu entries, each backed by a QAction, and delivers a chosen entry by name to
 * whoever handles it. A triggered action and ChooseMenuItem both end in DispatchMenuItem, which
 * tries the focused control, the front window and the application's handler map in turn.
 * UpdateMenus goes the other way round, from application to control, after resetting the whole
 * tree. The bar and the application's handlers are shared by the whole process.
 */
#include "platform/menus.h"

#include <QAction>
#include <QKeySequence>
#include <map>

#include "platform/controls.h"
#include "platform/dispatch.h"
#include "platform/qt_access.h"
#include "platform/qt_internal.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace platform {

namespace {

MenuBar* gBar = nullptr;
std::map<std::string, MenuHandler> gAppHandlers;

// "Cmd+Option+O" in the program's notation to the desktop's key sequence.
QKeySequence ToKeySequence(const std::string& shortcut) {
  if (shortcut.empty()) return {};
  QStringList parts = internal::Q(shortcut).split('+');
  QString key = parts.takeLast();
  QStringList out;
  // The last part is the key, the rest are modifiers; unknown ones are dropped. "Cmd+Option+O"
  // becomes "Ctrl+Alt+O".
  for (const QString& m : parts) {
    if (StrEq(m.toStdString(), "Cmd"))
      out << "Ctrl";
    else if (StrEq(m.toStdString(), "Option"))
      out << "Alt";
    else if (StrEq(m.toStdString(), "Control"))
      out << "Meta";
    else if (StrEq(m.toStdString(), "Shift"))
      out << "Shift";
  }
  out << key;
  return QKeySequence::fromString(out.join('+'), QKeySequence::PortableText);
}

void ResetEnabled(MenuItem& item, bool heading) {
  item.SetEnabled(heading || item.AutoEnable());
  // The flag is true only for the bar's direct children, so the menus themselves stay open to the
  // user while their entries fall back to AutoEnable.
  for (const auto& c : item.Children()) ResetEnabled(*c, &item == gBar);
}

}  // namespace

struct MenuItem::Impl {
  QAction action;
};

MenuItem::MenuItem(Kind kind) : kind_(kind), d_(std::make_unique<Impl>()) {
  d_->action.setShortcutContext(Qt::WindowShortcut);
  QObject::connect(&d_->action, &QAction::triggered, [this] { DispatchMenuItem(*this); });
}

MenuItem::~MenuItem() {
  // Members are destroyed in reverse order, which would take this entry's action before its
  // children; clearing here lets the children go first.
  children_.clear();
}

QAction* internal::Access::Action(const MenuItem& item) {
  return &item.d_->action;
}

void MenuItem::SetText(const std::string& text) {
  text_ = text;
  d_->action.setText(internal::Q(text));
  d_->action.setSeparator(text == "-");
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
  shortcut_ = shortcut;
  d_->action.setShortcut(ToKeySequence(shortcut));
}

bool MenuItem::Enabled() const {
  return d_->action.isEnabled();
}
void MenuItem::SetEnabled(bool on) {
  d_->action.setEnabled(on);
}

MenuItem& MenuItem::Append(std::unique_ptr<MenuItem> child) {
  children_.push_back(std::move(child));
  return *children_.back();
}

MenuItem* MenuItem::Child(const std::string& name) const {
  for (const auto& c : children_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

MenuItem* MenuItem::Find(const std::string& name) {
  if (name_ == name) return this;
  for (const auto& c : children_)
    if (MenuItem* found = c->Find(name)) return found;
  return nullptr;
}

void SetAppMenuBar(MenuBar* bar) {
  // The bar is not owned: whoever sets it must keep it alive or set null before it goes.
  gBar = bar;
}
MenuBar* AppMenuBar() {
  return gBar;
}

void AddAppMenuHandler(const std::string& entryName, MenuHandler handler) {
  gAppHandlers[entryName] = std::move(handler);
}

void ClearAppMenuHandlers() {
  gAppHandlers.clear();
}

void UpdateMenus() {
  if (!gBar) return;
  // The reset has to come first, or it would undo what the events enable.
  ResetEnabled(*gBar, true);
  if (ApplicationDelegate* app = CurrentApplicationDelegate())
    Dispatch(nullptr, [app] { app->EnableMenuItems(); });
  if (Window* w = FrontWindow()) {
    Dispatch(w, [w] { w->Event_EnableMenuItems(); });
    if (Control* c = w->FocusControl()) Dispatch(w, [c] { c->Event_EnableMenuItems(); });
  }
}

bool ChooseMenuItem(const std::string& entryName) {
  if (!gBar) return false;
  UpdateMenus();
  MenuItem* item = gBar->Find(entryName);
  // Find starts at the bar itself, so a name that matches the bar is turned away here.
  if (!item || item == gBar || item->IsSeparator() || !item->Enabled()) return false;
  DispatchMenuItem(*item);
  return true;
}

namespace {

// Runs a menu handler inside the runtime's guard; one that raises an error has handled the
// command.
bool Handled(Window* window, const MenuHandler& handler) {
  bool handled = true;
  Dispatch(window, [&] { handled = handler(); });
  return handled;
}

}  // namespace

void DispatchMenuItem(MenuItem& item) {
  const std::string& name = item.Name();
  if (Window* w = FrontWindow()) {
    if (Control* c = w->FocusControl()) {
      if (const MenuHandler* h = c->FindMenuHandler(name); h && Handled(w, *h)) return;
    }
    if (const MenuHandler* h = w->FindMenuHandler(name); h && Handled(w, *h)) return;
  }
  if (auto it = gAppHandlers.find(name); it != gAppHandlers.end()) {
    const MenuHandler handler = it->second;  // it may register handlers again
    if (Handled(nullptr, handler)) return;
  }
  // Reached when no handler returned true, so a handler can hold back quitting by answering true.
  if (item.GetKind() == MenuItem::Kind::Quit) Quit();
}

}  // namespace platform
