#pragma once
#include <string>

// The program's start and end.
namespace app {

// Registers the document type.
void _InitFileTypes();
// Creates the application object, installs the menu bar and hands the application's events to
// it.
void _NewAppInstance();
// Registers the application's two menu handlers: "windowMainWindow", then "aboutmenu".
void _ApplicationAddMenuHandlers();
// Everything before the event loop: the three steps above, in that order.
void PrepareStart();
// The start sequence: prepares, runs the event loop (its first event is the application's Open
// event, and it ends when the program quits), then releases everything. Returns the exit code.
int _Main();
// Closes and destroys what is left, drops the pictures, the document globals and the menu bar.
void ReleaseAll();

}  // namespace app

// The two start-up messages.
std::string ScriptingPluginMessage();
std::string VersionMessage();
