/*
 * Scales through a Magick++ image and back, once the sizes that need no filtering have returned
 * early.
 */
#include "host/resample.h"

#include "host/magick_raster.h"

namespace host {

Raster Resample(const Raster& src, int width, int height) {
  if (width <= 0 || height <= 0) return Raster();
  if (src.width() == width && src.height() == height) return src;
  // Nothing to sample: the result is transparent black, and Magick++ is not handed a zero-sized
  // picture.
  if (src.empty()) return Raster(width, height);
  Magick::Image img = ToMagick(src);
  img.filterType(Magick::LanczosFilter);
  Magick::Geometry g(static_cast<size_t>(width), static_cast<size_t>(height));
  g.aspect(true);  // exactly this size, proportions follow the caller
  img.resize(g);
  return FromMagick(img);
}

}  // namespace host
