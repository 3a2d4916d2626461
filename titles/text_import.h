#pragma once
// The tab-separated import: one title row per line, fields separated by Tab.
#include <optional>
#include <string_view>

#include "titles/title_row.h"

namespace titles {

// One row per line of the text. Lines end with LF, CR or CR LF, and the last line may have no
// end. Field i of a line (split at every Tab) is value i of its row, for i up to 5; later fields
// are dropped and missing ones stay empty. The text is UTF-8 (a byte-order mark is skipped), or
// UTF-16 when it starts with that encoding's byte-order mark or, without one, when its NUL bytes
// fall at every other byte (which of the two tells the byte order). Other bytes are read as
// Windows-1252, or as Mac Roman when the lines end with CR alone (lists from the classic Mac OS).
// Nothing when the bytes are no text in any of these (a picture, a document): they hold control
// characters that text does not, NUL above all.
// A text of more than `maxRows` lines gives no more than maxRows + 1 rows, which tells the
// caller that it holds too many, without the cost of all of them.
std::optional<TitleRows> ParseTabText(std::string_view bytes, size_t maxRows = kMaxTitleRows);

}  // namespace titles
