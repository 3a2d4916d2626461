#include "titles/text_import.h"

#include <string>

#include "platform/text_encoding.h"

namespace titles {

namespace {

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.starts_with("\xFF\xFE")) return platform::Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return platform::Utf16ToUtf8(bytes.substr(2), true);
  if (platform::IsUtf8(bytes)) return std::string(bytes);
  return platform::MacRomanToUtf8(bytes);
}

TitleRow SplitLine(std::string_view line) {
  TitleRow row;
  for (std::string& value : row) {
    const size_t tab = line.find('\t');
    value.assign(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return row;
}

}  // namespace

TitleRows ParseTabText(std::string_view bytes, size_t maxRows) {
  const std::string text = DecodeText(bytes);
  std::string_view rest = text;
  TitleRows rows;
  while (!rest.empty() && rows.size() <= maxRows) {
    const size_t end = rest.find_first_of("\r\n");
    rows.push_back(SplitLine(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    const size_t next = rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    rest.remove_prefix(next);
  }
  return rows;
}

}  // namespace titles
