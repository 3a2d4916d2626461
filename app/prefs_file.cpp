#include "app/app.h"

// Placeholder until the preferences file is built.
void App::WritePrefs() { WriteUserPrefs(); }
void App::ReadPrefs() { ReadUserPrefs(); }
void App::ReadUserPrefs() {}
void App::WriteUserPrefs() {}
