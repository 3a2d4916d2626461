#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "export/export.h"

// The names and places of production files, shared by the save window, quick save and the FTP
// delivery: the extension of each file type, the alpha file beside the main file, the names a
// file may take, and how a save folder is shown.
namespace save {

// The extension of a file type's files (".tga", ".tif", ".pct", ".psd", ".bmp"), letter case
// ignored. A type the export does not know gets ".tif", as TIFF and Layered TIFF do.
std::string ExtensionFor(const std::string& fileType);

// The two files a production save may write, both in one folder: name + extension, and the
// separate alpha file name + "_alpha" + extension.
struct ProductionPaths {
  std::string main;
  std::string alpha;
};
// `folder` may end with "/" or not (an empty one gives bare file names).
ProductionPaths PathsFor(const std::string& folder, const std::string& name,
                         const std::string& fileType);

// Runs `exports`, which write the two files of a pair, so that the pair takes its names
// together or not at all: a reason known before writing (a file locked, no permission, a
// folder in its place) refuses the pair before anything is written, both files are made whole
// beside their targets, and they take their names together once both are written, the first
// given its earlier contents back where the second cannot take its name. Its failures are
// raised as errors that name both files and say that neither was changed. An outcome that is
// not Written leaves both files as they were.
VXMModule::ExportOutcome WritePairTogether(
    const ProductionPaths& paths, const std::function<VXMModule::ExportOutcome()>& exports);

// Whether a text holds a control character of either block (NEL among them) or a Unicode line
// or paragraph separator: what neither a file name nor a field of a line-based file may hold.
bool HoldsControlCharacter(std::string_view text);

// Whether a name can be a file name: not empty, not "." or "..", and without "/", a control
// character or a line end (CR, LF, NEL, the Unicode line and paragraph separators).
bool UsableFileName(const std::string& name);

// The file of a document open in the image host that writing `target` would write over, through
// a link or a second name (hard link) of the file too; "" when it is none. `frontFile`, when
// given, is the front document's file as its description names it. No production file is
// written over a document someone works on: it would lose its layers and its size for good.
std::string OpenDocumentFileAt(const std::string& target, const std::string& frontFile = "");
// The same for the files a save writes: the main file, and the alpha file of a pair.
std::string OpenDocumentFileAmong(const ProductionPaths& paths, bool pair,
                                  const std::string& frontFile = "");
// The message that refuses such a target, naming the document's file.
std::string OwnFileMessage(const std::string& file);

// A save folder as the save window shows it: whole up to `shown` characters (50 unless told),
// longer ones as "..." and their last `shown` characters. Characters are counted as the user
// sees them (UTF-8 sequences are never cut).
std::string FolderText(const std::string& folder, size_t shown = 50);

// The texts of the production save.
inline constexpr const char* kNameAndLocationMessage =
    "Please select a name and location to save the file to.";
inline constexpr const char* kBadNameMessage =
    "This name cannot be used for a file.  A file name cannot be \".\" or \"..\", and it cannot "
    "hold \"/\", a line end or a control character.";
inline constexpr const char* kLocationGoneMessage =
    "The save location you have selected no longer exists.  Please choose a new save location";
inline constexpr const char* kNeverSavedMessage =
    "This Photoshop file needs to be saved before a production file can be created from it.";
inline constexpr const char* kNoFavouriteMessage =
    "Please select a FTP favorite before saving the file.\r\rIf you don't have a favorite in the "
    "list, go to the preferences tab in the main window and create one.";
inline constexpr const char* kDeliveryRunningMessage =
    "A file is still being sent by FTP.  Please wait until its delivery has ended before you "
    "send another one.";
inline constexpr const char* kNoDefaultFavouriteMessage =
    "The default FTP favorite is not in the list of favorites.  Please choose a default "
    "favorite in the Advanced Preferences window.  Nothing was sent.";
inline constexpr const char* kNoFtpMessage =
    "FTP delivery is not available yet.  Please save the file to a folder.";

// The titles of the folder choosers: the save folder (the save window's and the title list's
// Select, which both set it) and the Advanced Preferences' default one.
inline constexpr const char* kSaveFolderPrompt = "Choose the folder to save production files in";
inline constexpr const char* kDefaultSaveFolderPrompt =
    "Choose the folder production files are saved in by default";

}  // namespace save
