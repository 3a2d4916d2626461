#pragma once
#include <string>

// Where the palette and the mini palette open, from the position stored at the last quit.

namespace palette {

struct Position {
  int left = 0;
  int top = 0;
  bool operator==(const Position&) const = default;
};

// The stored text "LEFT,TOP". An empty text opens the window at 200,200. Each field is read as
// a decimal number and cut to a whole number (a field without a number reads as 0). With
// exactly one screen attached, a left at or beyond the screen's width becomes the width less
// the window's, and a top at or beyond its height likewise; a window that then lies on no
// attached screen at all, with any number of screens, opens at 200,200 so that it can be seen.
Position PlaceFromStored(const std::string& stored, int width, int height);

// The text stored at quit: left and top in decimal, joined by "," without spaces.
std::string PositionText(int left, int top);

}  // namespace palette
