#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// A picture as it goes on and off the clipboard: 8-bit RGBA, straight alpha, rows top first.
struct ClipboardImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
  bool empty() const { return width <= 0 || height <= 0; }
};

// Puts the picture on the system clipboard in place of whatever was there.
void SetClipboardPicture(const ClipboardImage& picture);
// The picture on the clipboard; an empty picture when it holds none.
ClipboardImage ClipboardPicture();

}  // namespace platform
