#pragma once
#include <cstdint>
#include <string>

// The application object: the single home of every user setting and of the run-time values.
// Every part of the program reads and writes these properties directly through TheApp(). Its
// events (start-up, quit, deactivation, its menu commands) are the shell's (shell/app_events.h).
class App {
 public:
  // The user preferences file (prefs_file.h).
  void WritePrefs();
  void ReadPrefs();
  void ReadUserPrefs();
  void WriteUserPrefs();

  // Properties, in declared order. Integers are 32-bit; flags start false, texts empty.
  std::string windowposition;
  int32_t NewFile = 0;
  int32_t VideoStill = 0;
  int32_t Filter = 0;
  int32_t alphapref = 0;
  int32_t blurpref = 0;
  bool replacefile = false;
  bool pkopen = false;
  int32_t grabpref = 0;
  int32_t controlpref = 0;
  int32_t myserialport = 0;
  bool devicepresent = false;
  int32_t savefiletype = 0;
  int32_t savefileformat = 0;
  int32_t pksavefiletype = 0;
  int32_t pksavefileformat = 0;
  std::string webversion;
  int32_t hdsgpref = 0;
  int32_t shortcutkeys = 0;
  int32_t modkey = 0;
  int32_t enablequicksave = 0;
  int32_t quicksavetype = 0;
  int32_t defaultalpha = 0;
  std::string defaultsavedir;
  int32_t miniview = 0;
  std::string miniposition;
  int32_t defaultsepfiles = 0;
  int32_t autoalpha = 0;
  int32_t p2vformat = 0;
  int32_t p2vpar = 0;
  int32_t p2vborder = 0;
  int32_t p2vr = 0;
  int32_t p2vg = 0;
  int32_t p2vb = 0;
  int32_t minibutton4 = 0;
  int32_t p2valpha = 0;
  int32_t bugbool = 0;
  int32_t bugx = 0;
  int32_t bugy = 0;
  int32_t bugw = 0;
  int32_t bugh = 0;
  int32_t gridopacity = 0;
  int32_t gridr = 0;
  int32_t gridg = 0;
  int32_t gridb = 0;
  int32_t boxopacity = 0;
  int32_t boxr = 0;
  int32_t boxg = 0;
  int32_t boxb = 0;
  int32_t bugtype = 0;
};

// The single application object. Start-up makes it; tests may reset it with ResetApp().
App& TheApp();
// Replaces the application object with a fresh one (every property 0, false or empty).
void ResetApp();
