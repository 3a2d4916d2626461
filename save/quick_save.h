#pragma once
#include <string>

// Quick save: the front document saved at once with the save defaults of the Advanced
// Preferences, into the default save folder or to the default FTP favourite.
namespace save {

// The save defaults as quick save reads them now. A row outside the lists (only an edited
// preferences file holds one) gives an empty text.
struct QuickSaveSettings {
  std::string fileType;
  std::string exportSize;
  bool alpha = false;          // App.defaultalpha is 1
  bool separateFiles = false;  // App.defaultsepfiles is 1
};
QuickSaveSettings ReadQuickSaveSettings();

// Saves the front document, whose globals the save entry has just filled and whose file is at
// `documentPath`, as App.quicksavetype says: 0 into App.defaultsavedir, 1 to the default FTP
// favourite, anything else nowhere. There is no replace prompt and no front switch. A save that
// cannot go ahead (no default folder or a vanished one, a document name that is no file name,
// a target that is the document's own file, save defaults outside the lists) says why and
// writes nothing. Called by the save entry, which holds the busy indication and the save.
void QuickSave(const std::string& documentPath);

inline constexpr const char* kQuickSaveChoicesMessage =
    "Quick save has no file type or export size to save with.  Please choose them again in the "
    "Advanced Preferences window.";
inline constexpr const char* kNoDefaultFolderMessage =
    "Quick save has no default save folder.  Please choose one in the Advanced Preferences "
    "window.";
inline constexpr const char* kDefaultFolderGoneMessage =
    "The default save folder no longer exists.  Please choose a new one in the Advanced "
    "Preferences window.";
inline constexpr const char* kQuickSaveNameMessage =
    "The document's name cannot be used for a production file.  A file name cannot be empty, "
    "\".\" or \"..\", and it cannot hold \"/\", a line end or a control character.";
inline constexpr const char* kOwnFileMessage =
    "Quick save would write over the open document's own file.  Please choose another default "
    "save folder or file type in the Advanced Preferences window.";

}  // namespace save
