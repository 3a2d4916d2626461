#pragma once
#include <cstdint>
#include <span>
#include <string>

// The application object: the single home of every user setting and of the run-time values.
// Every part of the program reads and writes these properties directly through TheApp(). Its
// events (start-up, quit, deactivation, its menu commands) are the shell's (shell/app_events.h).
class App {
 public:
  // Every setting starts at 0, false or empty, but for the run-time values that have a fixed
  // start (the favourites key).
  App();

  // The user preferences file (prefs_file.h).
  void WritePrefs();
  void ReadPrefs();
  void ReadUserPrefs();
  void WriteUserPrefs();

  // Properties, in declared order (settings.def). Integers are 32-bit; flags start false, texts
  // empty.
  using Int = int32_t;
  using Bool = bool;
  using Text = std::string;
#define VXM_SETTING(type, name, stored) type name{};
#include "app/settings.def"
#undef VXM_SETTING
};

// The values of the settings that choose between things.
namespace settings {
// `miniview`: which palette shows while the image host is in front.
enum MiniView : int32_t { kFullPalette = 0, kMiniPalette = 1 };
// `modkey`: the modifiers of the keyboard shortcuts.
enum ModKey : int32_t { kCommandKeys = 0, kControlKeys = 1, kControlShiftKeys = 2 };
// `minibutton4`: what the mini palette's fourth button does.
enum MiniButton4 : int32_t { kMiniSave = 0, kMiniTitle = 1, kMiniPhoto = 2 };
}  // namespace settings

// The single application object. Start-up makes it; tests may reset it with ResetApp().
App& TheApp();
// Replaces the application object with a fresh one (every property 0, false or empty).
void ResetApp();

// One setting of the application object, as settings.def lists it.
struct AppSetting {
  enum class Stored { NotStored, Byte, Text, Double };
  const char* name;
  Stored stored;
  // Exactly one of them names the member.
  int32_t App::*integer = nullptr;
  bool App::*flag = nullptr;
  std::string App::*text = nullptr;
};
// Every setting, in declared order.
std::span<const AppSetting> AppSettings();
