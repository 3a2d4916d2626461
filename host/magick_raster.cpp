/*
 * Copies pixels between the host's raster and Magick++ images as 8-bit RGBA, four bytes a pixel in
 * both directions.
 */
#include "host/magick_raster.h"

#include <mutex>

namespace host {

void EnsureMagick() {
  static std::once_flag once;
  // Threads that arrive together wait here until the one initialization has finished.
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

Magick::Image ToMagick(const Raster& raster) {
  EnsureMagick();
  Magick::Image img(static_cast<size_t>(raster.width()), static_cast<size_t>(raster.height()),
                    "RGBA", Magick::CharPixel, raster.pixels().data());
  img.depth(8);
  return img;
}

Raster FromMagick(const Magick::Image& image) {
  Raster out(static_cast<int>(image.columns()), static_cast<int>(image.rows()));
  if (out.empty()) return out;
  // Magick++'s write is not a const member, so it needs a copy, which shares the pixels by
  // reference count.
  Magick::Image copy(image);
  copy.write(0, 0, image.columns(), image.rows(), "RGBA", Magick::CharPixel, out.pixels().data());
  // Without alpha some readers (Targa) leave the fourth value unset: the picture is opaque.
  if (!image.matte())
    for (Pixel& p : out.pixels()) p.a = 255;
  return out;
}

}  // namespace host
