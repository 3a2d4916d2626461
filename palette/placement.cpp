/*
 * Turns the stored "left,top" text into a window position and back. PlaceFromStored reads the
 * fields, pulls a position beyond a lone screen back inside, and tests last whether the window
 * overlaps an attached screen, so damaged text ends at the default place when it would put the
 * window out of sight.
 */
#include "palette/placement.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/screens.h"
#include "platform/text.h"

namespace palette {

namespace {

constexpr Position kDefault{200, 200};

// The decimal number a field begins with, as a whole number cut toward zero; 0 for none.
int ReadField(const std::string& text, size_t begin, size_t end) {
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over here.
  if (begin < end && text[begin] == '+') ++begin;
  double value = 0;
  const auto r =
      std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::fixed);
  if (r.ec != std::errc() || !std::isfinite(value)) return 0;
  // Far beyond any screen either way; the on-screen test then moves it.
  constexpr double kLimit = 1e6;
  // The limits come before the cast because converting a double outside the range of int is
  // undefined. "12.9" gives 12 and "-3.7" gives -3.
  return static_cast<int>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

bool OnSomeScreen(const Position& p, int width, int height) {
  for (int i = 0, n = platform::ScreenCount(); i < n; ++i) {
    const platform::ScreenInfo s = platform::Screen(i);
    // The comparisons are strict, so touching an edge is not enough: 57 wide at left -57 misses a
    // screen starting at 0, while -56 shows one column.
    const bool across = p.left < s.left + s.width && p.left + width > s.left;
    const bool down = p.top < s.top + s.height && p.top + height > s.top;
    if (across && down) return true;
  }
  return false;
}

}  // namespace

Position PlaceFromStored(const std::string& stored, int width, int height) {
  if (stored.empty()) return kDefault;
  const size_t comma = stored.find(',');
  const size_t secondEnd = comma == std::string::npos ? comma : stored.find(',', comma + 1);
  Position p;
  p.left = ReadField(stored, 0, comma == std::string::npos ? stored.size() : comma);
  if (comma != std::string::npos)
    p.top =
        ReadField(stored, comma + 1, secondEnd == std::string::npos ? stored.size() : secondEnd);

  if (platform::ScreenCount() == 1) {
    const platform::ScreenInfo screen = platform::Screen(0);
    // On a screen 1920 wide, a stored left of 2000 becomes 1863 for a window 57 wide; a left of
    // 1919 stays as it is.
    if (p.left >= screen.width) p.left = screen.width - width;
    if (p.top >= screen.height) p.top = screen.height - height;
  }
  if (!OnSomeScreen(p, width, height)) return kDefault;
  return p;
}

std::string PositionText(int left, int top) {
  return platform::FormatInt(left) + "," + platform::FormatInt(top);
}

}  // namespace palette
