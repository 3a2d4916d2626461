#pragma once
#include <string>
#include <string_view>

namespace platform {

// The program's folder in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// made when missing. Ends with "/". When it cannot be made the path is still returned: reading
// then finds nothing there and writing reports why it failed.
std::string PreferencesFolder();

// The path of `name` in `folder`, with exactly one "/" between them however many the folder
// ends with or the name starts with: a folder is held with its final "/" or without it. An
// empty folder gives the name alone.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace platform
