// The host's pictures. Built into the engine module too, which makes pictures of them; their
// memory is the program's (pixel_memory.cpp).
#include "host/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {

Raster::Raster(int width, int height, Pixel fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
  pixels_.resize(static_cast<size_t>(width_) * height_);
  Fill(fill);
}

Raster Raster::Unset(int width, int height) {
  Raster r;
  r.width_ = std::max(0, width);
  r.height_ = std::max(0, height);
  r.pixels_.resize(static_cast<size_t>(r.width_) * r.height_);
  return r;
}

void Raster::Fill(Pixel p) {
  opaque_ = p.a == 255;
  if (pixels_.empty()) return;
  if (p == Pixel{})
    std::memset(pixels_.data(), 0, pixels_.size() * sizeof(Pixel));
  else
    std::fill(pixels_.begin(), pixels_.end(), p);
}

Channel::Channel(int width, int height, uint8_t fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      values_(static_cast<size_t>(width_) * height_, fill) {}

namespace {

// The source's alpha at the layer's opacity.
inline unsigned LayerAlpha(uint8_t a, uint8_t opacity) {
  return (a * opacity + 127u) / 255;
}

// The alpha of sa over da, scaled by 255.
inline unsigned OverAlpha255(unsigned sa, unsigned da) {
  return sa * 255 + da * (255 - sa);
}

}  // namespace

void BlendOver(Raster& dst, const Raster& src, uint8_t opacity) {
  const int w = std::min(dst.width(), src.width());
  const int h = std::min(dst.height(), src.height());
  for (int y = 0; y < h; ++y) {
    Pixel* d = dst.row(y);
    const Pixel* s = src.row(y);
    for (int x = 0; x < w; ++x) {
      const unsigned sa = LayerAlpha(s[x].a, opacity);
      if (sa == 0) continue;
      if (sa == 255) {
        d[x] = s[x];
        continue;
      }
      // Straight-alpha "over": out = s*sa + d*da*(1-sa), divided by the resulting alpha.
      const unsigned da = d[x].a;
      const unsigned dw = da * (255 - sa);  // scaled by 255
      const unsigned oa255 = OverAlpha255(sa, da);
      auto mix = [&](uint8_t sc, uint8_t dc) {
        return static_cast<uint8_t>((sc * sa * 255u + dc * dw + oa255 / 2) / oa255);
      };
      d[x].r = mix(s[x].r, d[x].r);
      d[x].g = mix(s[x].g, d[x].g);
      d[x].b = mix(s[x].b, d[x].b);
      d[x].a = static_cast<uint8_t>((oa255 + 127) / 255);
    }
  }
}

void BlendAlphaOver(Channel& dst, const Raster& src, uint8_t opacity) {
  const int w = std::min(dst.width(), src.width());
  const int h = std::min(dst.height(), src.height());
  for (int y = 0; y < h; ++y) {
    uint8_t* d = &dst.at(0, y);
    const Pixel* s = src.row(y);
    for (int x = 0; x < w; ++x) {
      const unsigned sa = LayerAlpha(s[x].a, opacity);
      // A wholly opaque source pixel leaves 255, as (255 * 255 + 127) / 255 does.
      if (sa != 0) d[x] = static_cast<uint8_t>((OverAlpha255(sa, d[x]) + 127) / 255);
    }
  }
}

}  // namespace host
