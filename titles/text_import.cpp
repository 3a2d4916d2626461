#include "titles/text_import.h"

#include <algorithm>
#include <string>

#include "platform/text_encoding.h"

namespace titles {

namespace {

// Whether UTF-8 text holds only characters a text file holds, judged as file(1) judges text:
// below the space only bell, backspace, Tab, line ends, vertical tab, form feed and escape, and
// no DEL. A picture or a document holds NULs and other control bytes.
bool LooksLikeText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && !(c >= 0x07 && c <= 0x0D) && c != 0x1B) || c == 0x7F;
  });
}

// UTF-16 without a byte-order mark: Latin text, so NUL in most of every other byte; which of the
// two tells the byte order. A stray NUL in 8-bit text is no such pattern.
std::optional<std::string> Utf16WithoutMark(std::string_view bytes) {
  size_t even = 0, odd = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++(i % 2 ? odd : even);
  if (bytes.size() % 2 != 0 || 2 * std::max(even, odd) <= bytes.size() / 2) return std::nullopt;
  return platform::Utf16ToUtf8(bytes, even > odd);
}

std::optional<std::string> DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::optional<std::string> text;
  if (bytes.starts_with("\xFF\xFE"))
    text = platform::Utf16ToUtf8(bytes.substr(2), false);
  else if (bytes.starts_with("\xFE\xFF"))
    text = platform::Utf16ToUtf8(bytes.substr(2), true);
  else if (bytes.find('\0') != std::string_view::npos)
    text = Utf16WithoutMark(bytes);
  else if (platform::IsUtf8(bytes))
    text = std::string(bytes);
  else if (bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos)
    text = platform::MacRomanToUtf8(bytes);
  else
    text = platform::Windows1252ToUtf8(bytes);
  if (!text || !LooksLikeText(*text)) return std::nullopt;
  return text;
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

std::optional<TitleRows> ParseTabText(std::string_view bytes, size_t maxRows) {
  const std::optional<std::string> text = DecodeText(bytes);
  if (!text) return std::nullopt;
  std::string_view rest = *text;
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
