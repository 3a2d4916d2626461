#include "ftp/favourites.h"

#include <algorithm>

#include "app/app.h"
#include "platform/controls.h"
#include "platform/file_items.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "platform/text_cipher.h"
#include "save/production_files.h"

namespace ftp {

namespace {

// Appended to a short password before it is encoded, so that every stored password of fewer
// than 8 characters is at least 10 characters long.
constexpr const char* kFiller = "~*";
constexpr int kFillTo = 9;
// The file is small; anything larger is no favourites file.
constexpr size_t kMaxFileSize = 4u << 20;

platform::EncryptMBS Encoder() {
  platform::EncryptMBS encoder;
  encoder.Init(TheApp().favouriteskey);
  return encoder;
}

// The first `count` characters of a text.
std::string LeftCharacters(std::string_view text, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) platform::NextCodePoint(text, i);
  return std::string(text.substr(0, i));
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

}  // namespace

std::string FavouritesFilePath() {
  return platform::PreferencesFolder() + kFavouritesFileName;
}

int CharacterCount(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++n) platform::NextCodePoint(text, i);
  return n;
}

std::string EncodePassword(const std::string& plain) {
  std::string padded = plain;
  const int n = CharacterCount(plain);
  if (n < 8)
    for (int i = 0; i < kFillTo - n; ++i) padded += kFiller;
  return Encoder().Encode(padded);
}

std::string DecodePassword(std::string_view encoded, std::string_view lengthField) {
  const std::string decoded = Encoder().Decode(encoded);
  const int m = platform::LeadingWholeNumber(lengthField);
  if (m < 8) return LeftCharacters(decoded, std::max(m, 0));
  return decoded;
}

std::string EncodeFavouritesFile(const FavouritesFile& file) {
  std::string text = file.defaultName + "\n";
  for (const Favourite& f : file.favourites) {
    text += f.name + '\t' + f.server + '\t' + f.path + '\t' + f.login + '\t' +
            EncodePassword(f.password) + '\t' + std::to_string(CharacterCount(f.password)) + '\n';
  }
  return text;
}

FavouritesFile DecodeFavouritesFile(std::string_view text, int* leftOut) {
  if (leftOut) *leftOut = 0;
  FavouritesFile file;
  size_t start = 0;
  int k = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (k++ == 1) {
      file.defaultName = std::string(line);
      continue;
    }
    // The writer never writes a blank favourite line; one in a damaged file is no favourite.
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = SplitFields(line);
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    Favourite f;
    f.name = field(0);
    f.server = field(1);
    f.path = field(2);
    f.login = field(3);
    f.password = DecodePassword(field(4), field(5));
    // A line the writer could not have written (no name, no server, a control character) is
    // no favourite: a damaged file, or another file altogether.
    if (!FavouriteProblem(f).empty()) {
      if (leftOut) ++*leftOut;
      continue;
    }
    file.favourites.push_back(std::move(f));
  }
  return file;
}

std::optional<FavouritesFile> ReadFavouritesFile(std::string* problem, int* leftOut) {
  if (problem) problem->clear();
  if (leftOut) *leftOut = 0;
  const std::string path = FavouritesFilePath();
  if (!platform::FileExists(path)) return std::nullopt;
  // It holds the logins' passwords: one written by an older version or another tool, readable
  // by others, is made its owner's alone before anything is read.
  platform::MakeOwnersAlone(path);
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes, problem, kMaxFileSize)) return std::nullopt;
  return DecodeFavouritesFile(bytes, leftOut);
}

std::optional<Favourite> FindFavourite(const std::string& name) {
  const std::optional<FavouritesFile> file = ReadFavouritesFile();
  if (!file) return std::nullopt;
  std::optional<Favourite> found;
  for (const Favourite& f : file->favourites)
    if (platform::StrEq(f.name, name)) found = f;
  return found;
}

std::string FavouriteProblem(const Favourite& f) {
  if (f.name.empty()) return "The favorite has no name.";
  if (f.server.empty()) return "The favorite has no server IP address or domain name.";
  const std::pair<const std::string*, const char*> fields[] = {{&f.name, "name"},
                                                               {&f.server, "server"},
                                                               {&f.path, "server path"},
                                                               {&f.login, "login ID"},
                                                               {&f.password, "password"}};
  for (const auto& [text, label] : fields)
    if (save::HoldsControlCharacter(*text))
      return std::string("The favorite's ") + label +
             " holds a tab, a line break or another control character.";
  return "";
}

bool WriteFavouritesFile(const FavouritesFile& file, std::string* error) {
  // Named by its place in the list: a name from a damaged file may be no text to show.
  for (size_t i = 0; i < file.favourites.size(); ++i) {
    const std::string problem = FavouriteProblem(file.favourites[i]);
    if (!problem.empty()) {
      if (error)
        *error = "Favorite " + std::to_string(i + 1) + " of the list cannot be saved: delete it, " +
                 "and add it again if you need it.  " + problem;
      return false;
    }
  }
  if (save::HoldsControlCharacter(file.defaultName)) {
    if (error) *error = "The default favorite's name holds a control character.";
    return false;
  }
  // The file holds the passwords: only its owner may read it.
  return platform::WritePrivateFileReplacing(FavouritesFilePath(), EncodeFavouritesFile(file),
                                             error);
}

void FillFavouritesPopup(platform::PopupMenu& popup) {
  const std::optional<FavouritesFile> file = ReadFavouritesFile();
  if (!file) return;
  popup.DeleteAllRows();
  for (const Favourite& f : file->favourites) popup.AddRow(f.name);
  // No row is chosen until the default is found, so choosing it raises the popup's change.
  SelectLastRowNamed(popup, file->defaultName);
}

void SelectLastRowNamed(platform::PopupMenu& popup, std::string name) {
  // `name` is a copy: choosing a row may change the text it came from.
  popup.SetListIndex(-1);
  for (int i = 0; i < popup.ListCount(); ++i)
    if (platform::StrEq(popup.List(i), name)) popup.SetListIndex(i);
}

}  // namespace ftp
