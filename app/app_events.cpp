#include "app/app.h"

// Placeholder events until start-up and quit are built.
void App::Event_Deactivate() {}
void App::Event_Close() {}
void App::Event_Open() {}
void App::Event_EnableMenuItems() {}
bool App::_windowMainWindow_Action() { return false; }
bool App::_aboutmenu_Action() { return false; }
