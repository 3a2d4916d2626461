#pragma once
#include <string>

namespace platform {

// The program's folder in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// made when missing. Ends with "/". When it cannot be made the path is still returned: reading
// then finds nothing there and writing reports why it failed.
std::string PreferencesFolder();

}  // namespace platform
