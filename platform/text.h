#pragma once
#include <string>
#include <string_view>

namespace platform {

// The one string equality of the program: letter case is ignored, as Unicode's simple case
// folding folds letters of every script ("Ł" equals "ł", "Σ" equals "ς").
bool StrEq(std::string_view a, std::string_view b);

// The one UTF-8 decoder: reads the code point at byte `i` and moves `i` past it. A byte that
// starts no well-formed sequence is taken alone, as the code point of its value (Latin-1).
char32_t NextCodePoint(std::string_view s, size_t& i);

// Decimal text of a number in the C locale, whatever the user's locale is.
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);

}  // namespace platform
