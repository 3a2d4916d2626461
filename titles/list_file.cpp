/*
 * Converts title rows to and from the bytes of a list file and names the file. Reading accepts
 * damaged input and reports it through flags, while encoding cuts what a length byte cannot count.
 */
#include "titles/list_file.h"

#include "platform/text.h"
#include "platform/text_encoding.h"

namespace titles {

ListFileContents ReadListFile(std::string_view bytes, size_t maxRows) {
  ListFileContents out;
  size_t pos = 0;
  // The end is tested before each row; inside a row a value that the bytes do not hold whole
  // ends the reading, and the row keeps the values read before it.
  while (pos < bytes.size()) {
    if (out.rows.size() == maxRows) {
      out = {};
      out.tooManyRows = true;
      return out;
    }
    TitleRow& row = out.rows.emplace_back();
    for (std::string& value : row) {
      if (pos >= bytes.size()) {
        out.endedInsideRow = true;
        break;
      }
      // Without the unsigned cast a length above 127 could turn negative where char is signed.
      const size_t length = static_cast<unsigned char>(bytes[pos]);
      // `pos` is below the size here, so the subtraction cannot wrap. With 6 bytes and `pos` 4,
      // one byte is left, and a length of 2 ends the reading.
      if (bytes.size() - pos - 1 < length) {
        out.endedInsideRow = true;
        pos = bytes.size();
        break;
      }
      value.assign(bytes.substr(pos + 1, length));
      pos += 1 + length;
    }
  }
  // The encoding is decided for the whole file: a single value that is not UTF-8 has every value
  // converted.
  bool utf8 = true;
  for (const TitleRow& row : out.rows) {
    for (const std::string& value : row) utf8 = utf8 && platform::IsUtf8(value);
  }
  if (!utf8) {
    out.readAsMacRoman = true;
    for (TitleRow& row : out.rows) {
      for (std::string& value : row) value = platform::MacRomanToUtf8(value);
    }
  }
  return out;
}

int CountValuesTooLong(const TitleRows& rows) {
  int count = 0;
  for (const TitleRow& row : rows) {
    for (const std::string& value : row) count += value.size() > kMaxValueBytes;
  }
  return count;
}

std::string EncodeListFile(const TitleRows& rows) {
  std::string out;
  for (const TitleRow& row : rows) {
    for (const std::string& value : row) {
      const size_t length = platform::Utf8CutLength(value, kMaxValueBytes);
      out.push_back(static_cast<char>(length));
      out.append(value, 0, length);
    }
  }
  return out;
}

std::string WithListExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name that is nothing but ".vxm" has no stem and gets the extension added.
  if (name.size() > 4 && platform::StrEq(name.substr(name.size() - 4), ".vxm")) return path;
  return path + ".vxm";
}

}  // namespace titles
