#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// One pixel: 8-bit RGBA with straight (not premultiplied) alpha. Pixel{} is transparent black;
// no member initialisers, so that a raster of them is cleared in one sweep.
struct Pixel {
  uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

// The host's own picture type: a layer's pixels.
class Raster {
 public:
  Raster() = default;
  Raster(int width, int height, Pixel fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Pixel& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Pixel& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  Pixel* row(int y) { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  const Pixel* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width_]; }
  std::vector<Pixel>& pixels() { return pixels_; }
  const std::vector<Pixel>& pixels() const { return pixels_; }
  void Fill(Pixel p);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// One 8-bit channel, such as a document's alpha channel (255 = opaque, selected).
class Channel {
 public:
  Channel() = default;
  Channel(int width, int height, uint8_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t& at(int x, int y) { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  uint8_t at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
  std::vector<uint8_t>& values() { return values_; }
  const std::vector<uint8_t>& values() const { return values_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> values_;
};

// Draws src over dst (same size) at the given opacity, 0 to 255.
void BlendOver(Raster& dst, const Raster& src, uint8_t opacity = 255);

}  // namespace host
