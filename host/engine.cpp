#include "host/engine.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace host::engine {

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vexmoor")) throw vips::VError();
    // The engine's operation cache would keep pictures alive after the host has let them go,
    // and an image that wraps a raster must never outlive it in a cache.
    vips_cache_set_max(0);
  });
}

namespace {

vips::VImage WrapBytes(const void* data, size_t size, int width, int height, int bands) {
  Start();
  if (width <= 0 || height <= 0) throw std::invalid_argument("the engine got an empty picture");
  // The engine only reads this memory: the image is an input.
  return vips::VImage::new_from_memory(const_cast<void*>(data), size, width, height, bands,
                                       VIPS_FORMAT_UCHAR);
}

// Computes the image into memory the caller owns, on the engine's threads.
void ComputeInto(const vips::VImage& image, void* data, size_t size, int bands) {
  if (image.bands() != bands || image.format() != VIPS_FORMAT_UCHAR)
    throw std::logic_error("the engine's result is not of the expected kind");
  VipsImage* target = vips_image_new_from_memory(data, size, image.width(), image.height(), bands,
                                                 VIPS_FORMAT_UCHAR);
  if (!target) throw vips::VError();
  const int failed = vips_image_write(image.get_image(), target);
  g_object_unref(target);
  if (failed) throw vips::VError();
}

}  // namespace

vips::VImage Wrap(const Raster& raster) {
  return WrapBytes(raster.pixels().data(), raster.pixels().size() * sizeof(Pixel), raster.width(),
                   raster.height(), 4)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

vips::VImage Wrap(const Channel& channel) {
  return WrapBytes(channel.values().data(), channel.values().size(), channel.width(),
                   channel.height(), 1)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
}

Raster ToRaster(const vips::VImage& image) {
  static_assert(sizeof(Pixel) == 4);
  Raster out(image.width(), image.height());
  ComputeInto(image, out.pixels().data(), out.pixels().size() * sizeof(Pixel), 4);
  return out;
}

Channel ToChannel(const vips::VImage& image) {
  Channel out(image.width(), image.height());
  ComputeInto(image, out.values().data(), out.values().size(), 1);
  return out;
}

bool Opaque(const Raster& raster) {
  for (const Pixel& p : raster.pixels())
    if (p.a != 255) return false;
  return true;
}

vips::VImage To8Bit(const vips::VImage& image) {
  // A cast alone would cut the fraction off; half up first rounds to the nearest.
  return image.linear(1.0, 0.5).cast(VIPS_FORMAT_UCHAR);
}

vips::VImage Scale(const vips::VImage& picture, bool opaque, int width, int height) {
  const int w = picture.width(), h = picture.height();
  if (w == width && h == height) return picture;
  const bool weighted = !opaque && picture.bands() == 4;
  vips::VImage out = weighted ? picture.premultiply() : picture;
  const double hs = static_cast<double>(width) / w, vs = static_cast<double>(height) / h;
  // Reducing: the engine's resize, Lanczos 3. An axis it is not asked to reduce stays as it is.
  if (hs < 1 || vs < 1)
    out = out.resize(std::min(hs, 1.0), vips::VImage::option()
                                            ->set("vscale", std::min(vs, 1.0))
                                            ->set("kernel", VIPS_KERNEL_LANCZOS3));
  const int reducedW = hs < 1 ? width : w, reducedH = vs < 1 ? height : h;
  if (out.width() != reducedW || out.height() != reducedH)  // the engine rounds the size
    out = out.embed(0, 0, reducedW, reducedH,
                    vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
  // Enlarging: the engine's resize shifts the picture by half a pixel when it enlarges (and
  // does so on an axis it keeps), so the cubic is driven here with pixel centres kept in place.
  if (hs > 1 || vs > 1)
    out = out.affine(
        {static_cast<double>(width) / reducedW, 0, 0, static_cast<double>(height) / reducedH},
        vips::VImage::option()
            ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
            ->set("idx", 0.5)
            ->set("idy", 0.5)
            ->set("odx", -0.5)
            ->set("ody", -0.5)
            ->set("oarea", std::vector<int>{0, 0, width, height})
            ->set("extend", VIPS_EXTEND_COPY)
            ->set("premultiplied", true));
  return weighted ? To8Bit(out.unpremultiply()) : out;
}

}  // namespace host::engine
