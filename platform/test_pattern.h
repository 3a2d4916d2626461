#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The test-pattern video source: colour bars with a running time code burnt in, at the frame
// sizes of broadcast video, with its two fields taken half a frame apart where the video is
// interlaced. It is what the capture window shows when no capture device is there.

namespace platform {

// A video standard the test pattern can send.
struct VideoStandard {
  const char* name;  // as the video settings list it
  int width, height;
  bool interlaced;
  bool topFieldFirst;                  // which field is earlier in time, when interlaced
  int rateNumerator, rateDenominator;  // frames a second
  int timecodeBase;                    // frames of one time code second
};
// The standards, in the order of the capture window's format table.
const std::vector<VideoStandard>& VideoStandards();
// 720 x 486 NTSC D1.
inline constexpr int kDefaultVideoStandard = 1;

class TestPattern {
 public:
  explicit TestPattern(const VideoStandard& standard);

  const VideoStandard& Standard() const { return standard_; }
  // Draws frame number `frame` (0 is the first) into out, outWidth x outHeight RGBA pixels,
  // scaled from the standard's frame size. A frame drawn at the standard's size holds both of
  // its fields; a smaller one takes its rows from the fields as they fall.
  void Render(int64_t frame, int outWidth, int outHeight, uint8_t* out);
  // The burnt-in time code of a frame: hours, minutes, seconds and frames.
  std::string TimeCode(int64_t frame) const;
  // The frame shown `microseconds` after the first one.
  int64_t FrameAt(int64_t microseconds) const;

 private:
  void DrawBackground(int outWidth, int outHeight);
  void DrawText(const std::string& text, int left, int top, int scale, int outWidth, int outHeight,
                uint8_t* out) const;
  double BarLeft(double frameTime) const;

  VideoStandard standard_;
  std::vector<uint8_t> background_;
  int backgroundWidth_ = 0, backgroundHeight_ = 0;
};

}  // namespace platform
