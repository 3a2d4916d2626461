/*
 * Builds the file paths for a row from its first value, or from the document's name and the row
 * number when sequence names are chosen or the value leaves no usable stem.
 */
#include "titles/naming.h"

#include <algorithm>
#include <cstdio>

#include "export/export.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace titles {

std::string BuildExtension(const std::string& fileTypeText) {
  static const struct {
    const char* type;
    const char* extension;
  } kExtensions[] = {{"Targa", ".tga"}, {"PICT", ".pct"}, {"PSD", ".psd"}, {"BMP", ".bmp"}};
  for (const auto& e : kExtensions) {
    if (platform::StrEq(fileTypeText, e.type)) return e.extension;
  }
  return ".tif";
}

std::string ValueStem(const std::string& firstValue) {
  constexpr int kMaxCharacters = 15;
  std::string stem;
  int characters = 0;
  size_t i = 0;
  while (i < firstValue.size() && characters < kMaxCharacters) {
    const unsigned char c = static_cast<unsigned char>(firstValue[i]);
    // The lead byte tells how many bytes the character takes, so 0xE2 means 3. This lets the limit
    // count characters and never split one.
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the value must not be read past it.
    length = std::min(length, firstValue.size() - i);
    const std::string_view ch(firstValue.data() + i, length);
    i += length;
    const bool control = c < 0x20 || c == 0x7F || c == ':' || c == '/';
    // C1 controls (U+0080 to U+009F) and the Unicode line and paragraph separators.
    const bool wideControl =
        (ch.size() == 2 && c == 0xC2 && static_cast<unsigned char>(ch[1]) < 0xA0) ||
        ch == "\xE2\x80\xA8" || ch == "\xE2\x80\xA9";
    // Dropped characters do not count towards the 15: "Ann/Lee" gives "AnnLee", six characters.
    if (control || wideControl) continue;
    stem += ch;
    ++characters;
  }
  return stem;
}

std::string SequenceStem(const std::string& docname, int row) {
  char number[16];
  // Three digits are a minimum: row 7 gives "007" and row 1234 gives "1234".
  std::snprintf(number, sizeof number, "%03d", row);
  return VXMModule::dropnameext(docname) + "-" + number;
}

RowFileNames RowNames(const NamingOptions& options, int row, const std::string& firstValue) {
  std::string stem = options.sequenceNames ? std::string() : ValueStem(firstValue);
  if (stem.empty()) stem = SequenceStem(options.docname, row);
  RowFileNames names;
  names.main = platform::JoinPath(options.folder, stem + options.extension);
  if (options.separateAlpha)
    names.alpha = platform::JoinPath(options.folder, stem + "_alpha" + options.extension);
  return names;
}

}  // namespace titles
