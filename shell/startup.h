#pragma once

// The program's start and end. The shell is the top layer: it alone knows every part of the
// program, and it connects them (the palette's entry points, the application's events and menu
// commands) before the event loop starts.
namespace shell {

// Registers the document type.
void _InitFileTypes();
// Creates the application object, installs the menu bar and hands the application's events to
// the shell (app_events.h).
void _NewAppInstance();
// Registers the application's two menu handlers: "windowMainWindow", then "aboutmenu".
void _ApplicationAddMenuHandlers();
// Sets the palette's entry points to the parts that act on them (palette/entry_points.h).
void WireEntryPoints();
// Everything before the event loop: the four steps above, in that order.
void PrepareStart();
// The start sequence: prepares, runs the event loop (its first event is the application's Open
// event, and it ends when the program quits), then releases everything. Returns the exit code.
int _Main();
// Asked before the program quits, once the image host's documents have been asked about: an
// FTP delivery still sending is either left to finish (false) or cancelled.
bool ConfirmQuit();
// Closes and destroys what is left, drops the pictures, the document globals, the entry points
// and the menu bar.
void ReleaseAll();

}  // namespace shell
