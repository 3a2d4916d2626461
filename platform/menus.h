#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

// Menus of the runtime. A menu bar holds menus (heading entries), which hold entries. Code finds
// an entry by its Name, never by position. Handlers are registered under entry names by the
// application, a window or a control; before a menu opens or a shortcut is taken, the runtime
// disables every entry whose AutoEnable is off and raises the enabling events (the application,
// the front window, its focused control), which enable the entries they answer.

namespace platform {

class MenuItem {
 public:
  enum class Kind { Item, Quit, AppleMenu };
  explicit MenuItem(Kind kind = Kind::Item);
  virtual ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  Kind GetKind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);  // "-" makes a separator
  bool IsSeparator() const { return text_ == "-"; }
  // In the form "Cmd+O", "Cmd+Option+O"; Cmd is Ctrl, Option Alt, Control Meta. Empty: none.
  const std::string& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(const std::string& shortcut);
  bool AutoEnable() const { return autoEnable_; }
  void SetAutoEnable(bool on) { autoEnable_ = on; }
  bool Enabled() const;
  void SetEnabled(bool on);

  // Entries below this one (a menu's entries, a menu bar's menus).
  MenuItem& Append(std::unique_ptr<MenuItem> child);
  const std::vector<std::unique_ptr<MenuItem>>& Children() const { return children_; }
  int Count() const { return static_cast<int>(children_.size()); }
  MenuItem* Child(const std::string& name) const;  // a direct child by Name
  // Searches this entry and everything below it by Name.
  MenuItem* Find(const std::string& name);

 private:
  friend struct internal::Access;
  struct Impl;
  Kind kind_;
  std::string name_, text_, shortcut_;
  bool autoEnable_ = false;
  std::vector<std::unique_ptr<MenuItem>> children_;
  std::unique_ptr<Impl> d_;
};

class QuitMenuItem : public MenuItem {
 public:
  QuitMenuItem() : MenuItem(Kind::Quit) {}
};
class AppleMenuItem : public MenuItem {
 public:
  AppleMenuItem() : MenuItem(Kind::AppleMenu) {}
};

class MenuBar : public MenuItem {
 public:
  MenuBar() = default;
};

// The application's menu bar and its own handlers.
void SetAppMenuBar(MenuBar* bar);
MenuBar* AppMenuBar();
void AddAppMenuHandler(const std::string& entryName, MenuHandler handler);
void ClearAppMenuHandlers();

// Brings every entry's enabled state up to date (the enabling pass).
void UpdateMenus();
// Chooses the application menu bar's entry of that name as the user would: the enabling pass
// runs first, and a disabled or unknown entry does nothing. Answers whether it was chosen.
bool ChooseMenuItem(const std::string& entryName);
// Delivers a chosen entry: the front window's focused control, the front window, then the
// application answer it, until a handler returns true; the quit entry then quits.
void DispatchMenuItem(MenuItem& item);

}  // namespace platform
