#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// What the capture window makes of its video source's frame size: its own size, and the
// formats that its "Prep File:" list offers.
namespace capture {

// The control strip above the video.
inline constexpr int kStripHeight = 95;

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const FrameSize&) const = default;
};

// The strip's controls keep their full spacing in a window at least this wide, and draw
// closer in a narrower one; no window is narrower than the least width that shows them whole.
inline constexpr int kRoomyStripWidth = 500;
inline constexpr int kStripMinWidth = 360;

// A source wider or higher than two thirds of the main screen is shown at half size (an odd
// size rounds up, so no source pixel is lost); the window is the video's size plus the strip,
// and never narrower than the strip needs (the picture then fills the width).
FrameSize CaptureWindowSize(FrameSize source, FrameSize screen);

// The formats a still of this frame size can be prepared for, in the list's order; nullptr for a
// frame size outside the table, which leaves the list as it was.
const std::vector<std::string_view>* PrepFormatsFor(FrameSize source);

// Every frame size of the table, in its order.
std::vector<FrameSize> PrepFrameSizes();

}  // namespace capture
