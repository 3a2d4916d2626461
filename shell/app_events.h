#pragma once
#include <string>

// The application object's events and its two menu commands. The runtime raises the events
// through the application delegate that start-up installs (startup.h).
namespace shell {

// Start-up: the preferences, the image host's scripting check, the palette made hidden, the
// image host brought forward, the update check.
void Event_Open();
// Quit: the palette's position and the preferences file.
void Event_Close();
// This program stopped being the front process: while a title list or the capture window keeps
// the user here (`pkopen`), it beeps and comes back.
void Event_Deactivate();
void Event_EnableMenuItems();
// Window > Main Window, and About.
bool _windowMainWindow_Action();
bool _aboutmenu_Action();

// The two start-up messages.
std::string ScriptingPluginMessage();
std::string VersionMessage();

}  // namespace shell
