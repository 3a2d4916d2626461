#pragma once
// The check behind the favourites file's fuzz target, shared with the test that replays its
// seed files. It returns an empty text when the reader handled the input soundly.
#include <string>
#include <string_view>

#include "ftp/favourites.h"
#include "save/production_files.h"

inline std::string CheckFavouritesReader(std::string_view bytes) {
  const ftp::FavouritesFile read = ftp::DecodeFavouritesFile(bytes);
  // Line 1 is the default name; every favourite takes a line after it.
  size_t lineEnds = 0;
  for (char c : bytes) lineEnds += c == '\n';
  if (read.favourites.size() > lineEnds) return "more favourites than lines";
  if (read.defaultName.find('\n') != std::string::npos) return "the default name holds a line end";
  for (const ftp::Favourite& f : read.favourites)
    if (!ftp::FavouriteProblem(f).empty()) return "a line that is no favourite was read as one";
  // What the writer would store of it: the favourites it accepts, and the default name when it
  // holds no control character.
  ftp::FavouritesFile valid;
  if (!save::HoldsControlCharacter(read.defaultName)) valid.defaultName = read.defaultName;
  for (const ftp::Favourite& f : read.favourites) {
    if (ftp::FavouriteProblem(f).empty()) valid.favourites.push_back(f);
  }
  // Written again, it reads back the same, and writes the same text once more.
  const std::string written = ftp::EncodeFavouritesFile(valid);
  const ftp::FavouritesFile again = ftp::DecodeFavouritesFile(written);
  if (again.defaultName != valid.defaultName) return "the default name does not read back";
  if (again.favourites.size() != valid.favourites.size())
    return "a written file reads another number of favourites";
  for (size_t i = 0; i < valid.favourites.size(); ++i) {
    const ftp::Favourite &a = again.favourites[i], &v = valid.favourites[i];
    if (a.name != v.name || a.server != v.server || a.path != v.path || a.login != v.login)
      return "a favourite's fields do not read back the same";
    if (a.password != v.password) return "a password does not read back the same";
  }
  if (ftp::EncodeFavouritesFile(again) != written) return "a written file does not write the same";
  return {};
}
