#pragma once
#include <cstdint>
#include <string_view>

// The canvas of each video format, looked up by the format's list text (letter case ignored).
struct Canvas {
  int32_t width = 0;
  int32_t height = 0;
};

// The canvas of the format with this list text; 0 by 0 for any other row (headings,
// separators, blank rows) and for unknown texts.
Canvas CanvasForFormat(std::string_view formatText);
