#pragma once
// The production list file (".vxm"): the title rows one after the other, five values a row,
// each value one length byte (0 to 255) and that many bytes of text. No header, no count.
#include <string>
#include <string_view>

#include "titles/title_row.h"

namespace titles {

// The most bytes a value can hold: its length byte counts no more.
inline constexpr size_t kMaxValueBytes = 255;

struct ListFileContents {
  TitleRows rows;
  // The file stopped inside a row: `rows` ends with that row as far as its whole values went,
  // the rest of it empty.
  bool endedInsideRow = false;
  // The bytes were not UTF-8, so they were read as Mac Roman (a list saved by an old version).
  bool readAsMacRoman = false;
  // The file holds more than the rows asked for: nothing of it was read.
  bool tooManyRows = false;
};

// Reads any bytes as a list; never reads past the end and never fails. A file of more than
// `maxRows` rows is refused as soon as the row after them begins, so it never costs more than
// that many rows.
ListFileContents ReadListFile(std::string_view bytes, size_t maxRows = kMaxTitleRows);

// The most bytes a list of `rows` rows can take: five values of 255 bytes a row and their
// length bytes. A larger file holds more rows, without being read.
inline constexpr size_t MaxListFileBytes(size_t rows) {
  return rows * 5 * (1 + kMaxValueBytes);
}

// The values that a save cuts because they are longer than a length byte can count.
int CountValuesTooLong(const TitleRows& rows);
// The bytes of a list file. A value of more than 255 bytes is cut to the last whole UTF-8
// character that fits, so every length byte equals the bytes that follow it.
std::string EncodeListFile(const TitleRows& rows);

// The name a saved list gets: ".vxm" is added when the chosen name has no such extension.
std::string WithListExtension(const std::string& path);

}  // namespace titles
