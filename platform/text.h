#pragma once
#include <string>
#include <string_view>

namespace platform {

// The one string equality of the program: letter case is ignored (ASCII and Latin letters).
bool StrEq(std::string_view a, std::string_view b);

// Decimal text of a number in the C locale, whatever the user's locale is.
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);

}  // namespace platform
