#pragma once
// The checks behind the fuzz targets of the title lists, shared with the test that replays
// their seed files. Each returns an empty text when the reader handled the input soundly.
#include <string>
#include <string_view>

#include "platform/text_encoding.h"
#include "titles/list_file.h"
#include "titles/text_import.h"

inline std::string CheckListReader(std::string_view bytes) {
  const titles::ListFileContents read = titles::ReadListFile(bytes);
  // A file of too many rows gives none of them.
  if (read.tooManyRows) return read.rows.empty() ? "" : "rows of a file refused";
  // Every row takes at least one byte of the file.
  if (read.rows.size() > bytes.size()) return "more rows than bytes";
  for (const TitleRow& row : read.rows) {
    for (const std::string& value : row) {
      if (!platform::IsUtf8(value)) return "a value read is not UTF-8";
    }
  }
  const std::string again = titles::EncodeListFile(read.rows);
  // A whole UTF-8 file is written back byte for byte.
  if (!read.endedInsideRow && !read.readAsMacRoman && again != bytes)
    return "a whole file does not write back the same";
  // Whatever was read is saved as a file that reads back whole, each value kept or cut.
  const titles::ListFileContents reread = titles::ReadListFile(again);
  if (reread.endedInsideRow || reread.readAsMacRoman) return "a saved list does not read whole";
  if (reread.rows.size() != read.rows.size()) return "a saved list has another row count";
  for (size_t r = 0; r < read.rows.size(); ++r) {
    for (size_t v = 0; v < 5; ++v) {
      const std::string& before = read.rows[r][v];
      const std::string& after = reread.rows[r][v];
      if (before.compare(0, after.size(), after) != 0) return "a saved value is not its start";
      if (before.size() <= titles::kMaxValueBytes && after != before)
        return "a value that fits was changed";
      // A longer one loses at most the character that straddles the 255th byte.
      if (before.size() > titles::kMaxValueBytes && after.size() + 3 < titles::kMaxValueBytes)
        return "a long value was cut too short";
    }
  }
  return {};
}

inline std::string CheckTabImport(std::string_view bytes) {
  const std::optional<TitleRows> rows = titles::ParseTabText(bytes);
  // Bytes of no text are refused whole.
  if (!rows) return {};
  size_t lineEnds = 0;
  for (char c : bytes) lineEnds += c == '\r' || c == '\n';
  if (rows->size() > lineEnds + 1) return "more rows than lines";
  for (const TitleRow& row : *rows) {
    for (const std::string& value : row) {
      if (!platform::IsUtf8(value)) return "a value imported is not UTF-8";
      if (value.find_first_of("\t\r\n") != std::string::npos)
        return "a value holds a Tab or a line end";
    }
  }
  return {};
}
