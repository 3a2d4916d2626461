#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class PopupMenu;
}

// The FTP favourites: the servers production files are delivered to, kept with the name of the
// default favourite in the favourites file "Vexmoor PRO FTP" of the Preferences folder.
namespace ftp {

struct Favourite {
  std::string name;
  std::string server;  // IP address or host name
  std::string path;    // the server folder for uploads
  std::string login;
  std::string password;  // plain in memory; encoded only in the file
};

struct FavouritesFile {
  std::string defaultName;  // line 1; may be empty
  std::vector<Favourite> favourites;
};

// The favourites file's path (Preferences folder + "Vexmoor PRO FTP").
std::string FavouritesFilePath();

// Reads and parses the whole file, passwords decoded, lines that are no favourite left out
// (counted in `leftOut`). No value when there is no file, or it cannot be read or is too large
// to be a favourites file; then `problem` says why ("" when there is no file).
std::optional<FavouritesFile> ReadFavouritesFile(std::string* problem = nullptr,
                                                 int* leftOut = nullptr);

// The favourite whose name equals `name`, letter case ignored (the last such line wins, as the
// save window's popup selects it). No value when the file is missing or holds no such favourite.
std::optional<Favourite> FindFavourite(const std::string& name);

// Writes the file whole (a temporary file beside it, mode 0600, renamed into place). False with
// a plain message in `error` when it cannot be written; the old file is then left as it was.
bool WriteFavouritesFile(const FavouritesFile& file, std::string* error);

// The file's name in the Preferences folder.
inline constexpr const char* kFavouritesFileName = "Vexmoor PRO FTP";

// The file's text: line 1 the default name, then one line per favourite of six fields parted by
// a TAB (name, server, path, login, encoded password, the password's length in characters),
// each line ended by "\n", in UTF-8.
std::string EncodeFavouritesFile(const FavouritesFile& file);
// Parses the text: a line ends at "\n" (a "\r" before it is dropped); fields missing from a
// line read as empty text, a missing length as 0. An empty text holds no line at all. A line
// that is no favourite the writer could store (FavouriteProblem) is left out and counted in
// `leftOut`; a blank line is skipped.
FavouritesFile DecodeFavouritesFile(std::string_view text, int* leftOut = nullptr);

// The password encoding of field 5, keyed by the application's favourites key: a password of
// fewer than 8 characters is lengthened with a fixed pair of filler characters to 18 - n
// characters before it is encoded, so its length does not show. `EncodePassword` returns the
// encoded text, `DecodePassword` the password from fields 5 and 6.
std::string EncodePassword(const std::string& plain);
std::string DecodePassword(std::string_view encoded, std::string_view lengthField);
// The length of a text in characters (code points of its UTF-8), the figure of field 6.
int CharacterCount(std::string_view text);

// Why a favourite cannot be stored ("" when it can): an empty name or server, or a field that
// holds a TAB, a line end or another control character, which would break the file's lines.
std::string FavouriteProblem(const Favourite& favourite);

// Fills a favourites popup from the file: its rows become the favourites' names, and the last
// row whose name equals the default name, letter case ignored, is selected. With no file, or
// one that cannot be read, the popup keeps its rows and its selection.
void FillFavouritesPopup(platform::PopupMenu& popup);
// Selects the popup's last row whose text equals `name`, letter case ignored, after choosing no
// row: a popup with no such row is left with none chosen.
void SelectLastRowNamed(platform::PopupMenu& popup, std::string name);

}  // namespace ftp

// The favourites file's operations on the Advanced Preferences window; the save window's popup
// is filled by FillFavouritesPopup through the production save's hook.
namespace FTPGlobals {
void writeftpprefs();  // the Advanced Preferences window's list into the file
void readftpprefs();   // the file into the Advanced Preferences window (on its opening)
}  // namespace FTPGlobals
