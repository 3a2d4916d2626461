/*
 * Converts the Photo-Video settings into the forms used elsewhere: the script's texts, a colour
 * packed into one number, and a whole-number border width.
 */
#include "photovideo/conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace p2v {

platform::ScriptParams ConversionParams(const Settings& s) {
  // Every element is a text, the numbers too: the script takes seven strings.
  return {s.format,
          s.par,
          s.border,
          platform::FormatInt(RedOf(s.colour)),
          platform::FormatInt(GreenOf(s.colour)),
          platform::FormatInt(BlueOf(s.colour)),
          std::string(s.alpha ? "1" : "0")};
}

uint32_t ColourOf(int32_t r, int32_t g, int32_t b) {
  // Holding each part to one byte keeps it out of its neighbour's bits: 300, 0, 16 packs as
  // 0xFF0010.
  auto part = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return part(r) << 16 | part(g) << 8 | part(b);
}

int32_t BorderSetting(const std::string& text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return 0;
  if (text[from] == '+') ++from;
  double value = 0;
  const auto [end, err] = std::from_chars(text.data() + from, text.data() + text.size(), value);
  if (err != std::errc() || !std::isfinite(value)) return 0;
  // Clamping first keeps the rounded value within int32_t. Halves round away from zero, so "2.5"
  // gives 3, and "12px" gives 12.
  return static_cast<int32_t>(std::lround(std::clamp(value, -2147483648.0, 2147483647.0)));
}

}  // namespace p2v
