#pragma once
#include <string>
#include <vector>

// The items of a folder as a person sees them in a file browser. An item is taken as it stands
// in its folder: a link is never followed to its target's folder.

namespace platform {

struct FolderItem {
  enum Kind {
    File,        // a file, a link to a file, or a link whose target is gone: something to open
    Folder,      // a folder itself (never a link to one)
    FolderLink,  // a link to a folder
    Other,       // a pipe, socket or device: nothing a picture is read from
  };
  std::string name;  // the display name
  std::string path;  // the full path, "/" separated, without a trailing "/"
  Kind kind = File;
  bool visible = true;  // names starting with "." are the invisible items
};

// The item at a path (a trailing "/" is ignored); its kind is Other when nothing is there.
FolderItem ItemAt(const std::string& path);

// The folder's items in its own order, which is name order (letter case ignored, ties broken
// byte by byte). False when the folder cannot be read; `items` is then empty.
bool FolderItems(const std::string& folder, std::vector<FolderItem>& items);

// The path with every link resolved and "." and ".." gone, without a trailing "/"; the path
// itself, tidied, when it does not exist.
std::string ResolvedPath(const std::string& path);

}  // namespace platform
