#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The one string equality of the program: letter case is ignored, as Unicode's simple case
// folding folds letters of every script ("Ł" equals "ł", "Σ" equals "ς").
bool StrEq(std::string_view a, std::string_view b);

// The one UTF-8 decoder: reads the code point at byte `i` and moves `i` past it. A byte that
// starts no well-formed sequence is taken alone, as the code point of its value (Latin-1).
char32_t NextCodePoint(std::string_view s, size_t& i);

// Whether a code point is a control character of either block (NEL among them) or a Unicode
// line or paragraph separator: one that would break a line or show as nothing.
bool IsControlCharacter(char32_t c);

// The text with each control character written out ("\r", "\n", "\t", "\x1B", "\u2028"), so
// that a name from outside shown in a message keeps to its own line.
std::string EscapeControlCharacters(std::string_view text);

// Decimal text of a number in the C locale, whatever the user's locale is.
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);

// The whole number a typed text starts with, after any spaces and one sign: "25" and "25%" are
// 25, "3.9" is 3, "-4" is -4; a text that starts with no digit is 0. A number beyond 32 bits is
// held at the nearest 32-bit limit.
int32_t LeadingWholeNumber(std::string_view text);

}  // namespace platform
