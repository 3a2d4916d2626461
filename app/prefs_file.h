#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class App;

// The user preferences file: the stored settings of the application object as 46 fields in a
// fixed order, big-endian, with no header. Texts are a 16-bit byte count and the bytes; most
// numbers one byte; the four bug-rectangle numbers 8-byte doubles.
inline constexpr const char* kUserPrefsFileName = "Vexmoor PRO 2.0 User Prefs";
inline constexpr int kUserPrefsFieldCount = 46;
// The longest file the reader can use: three full texts and the fixed fields.
inline constexpr size_t kUserPrefsMaxSize = 3 * (2 + 65535) + 39 + 4 * 8;

// Where the file lies: the preferences folder (made when missing) and the file name.
std::string UserPrefsPath();

// The file's bytes for these settings. Byte fields are clamped to 0-255; a text longer than
// 65,535 bytes is cut at the last whole UTF-8 character that fits.
std::string EncodeUserPrefs(const App& app);

// Reads the fields in file order into the settings and returns how many it read. It stops at
// the first field the bytes do not hold completely; that field and those after it keep their
// values. A double that is not finite or does not fit 32 bits reads as 0; a fraction is cut
// off. Any bytes are accepted; nothing is thrown.
int DecodeUserPrefs(std::string_view bytes, App& app);

// Told at start-up when the file is damaged (cut short, or with bytes after its fields), before
// the name of the damaged file's copy.
inline constexpr const char* kDamagedUserPrefsMessage =
    "Your preferences file was damaged, so the settings it did not hold are back to their "
    "defaults.";

// Writes the file whole (a temporary file renamed over the old one). On failure the old file
// is untouched and `error` says why in plain words.
bool SaveUserPrefs(const App& app, std::string* error = nullptr);
