#pragma once
#include <string>
#include <string_view>

// Text encodings the program meets in stored files: UTF-8 (the program's own), Mac Roman (the
// files of older versions and lists from the classic Mac OS), Windows-1252 (lists saved on
// Windows, and spreadsheets' default export) and UTF-16 (spreadsheets' "Unicode text").

namespace platform {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF). Plain ASCII is UTF-8.
bool IsUtf8(std::string_view bytes);

// Each byte read as a Mac Roman character, written as UTF-8.
std::string MacRomanToUtf8(std::string_view bytes);

// Each byte read as a Windows-1252 character, written as UTF-8. The five bytes that encoding
// leaves unassigned become the control characters of the same number, as Latin-1 has them.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 code units (little- or big-endian, without the byte-order mark) as UTF-8; an unpaired
// surrogate becomes U+FFFD and an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// The length of the longest prefix of `s` of at most `max` bytes that does not split a UTF-8
// character. Where `s` is not UTF-8 at the cut, the cut is plain.
size_t Utf8CutLength(std::string_view s, size_t max);

}  // namespace platform
