#include "host/engine.h"

#include <gmodule.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace host::engine {

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The engine loads all its plug-in modules as it starts, a third of its start-up time. They
    // read only types its core does not (HEIF, JPEG XL, PDF, and through ImageMagick Targa,
    // BMP and PICT), so the host loads them when such a file comes (LoadModules); meanwhile the
    // engine is pointed at a home without them.
    const bool homeSet = g_getenv("VIPSHOME") != nullptr;
    if (!homeSet) g_setenv("VIPSHOME", "/nonexistent-vexmoor", TRUE);
    const int failed = VIPS_INIT("vexmoor");
    if (!homeSet) g_unsetenv("VIPSHOME");
    if (failed) throw vips::VError();
    // The engine's warnings (a picture cut short) reach the host as its errors, which say it in
    // the host's words; on the terminal they would only repeat it.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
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

// The engine's plug-in modules, loaded once, for the first file its core cannot read.
void LoadModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string dir = std::string(VXM_VIPS_LIBDIR) + "/vips-modules-" +
                            std::to_string(VIPS_MAJOR_VERSION) + "." +
                            std::to_string(VIPS_MINOR_VERSION);
    GDir* folder = g_dir_open(dir.c_str(), 0, nullptr);
    if (!folder) return;
    while (const char* name = g_dir_read_name(folder))
      if (g_str_has_suffix(name, "." G_MODULE_SUFFIX))
        // A module registers its loaders as it opens and stays for the process's life.
        g_module_open((dir + "/" + name).c_str(), G_MODULE_BIND_LAZY);
    g_dir_close(folder);
  });
}

// The name of the engine's loader for a file; nothing when no loader, module or not, reads it.
const char* FindLoader(const std::string& path) {
  const char* loader = vips_foreign_find_load(path.c_str());
  if (!loader) {
    LoadModules();
    loader = vips_foreign_find_load(path.c_str());
  }
  vips_error_clear();
  return loader;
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
  Raster out = Raster::Unset(image.width(), image.height());
  ComputeInto(image, out.pixels().data(), out.pixels().size() * sizeof(Pixel), 4);
  return out;
}

Channel ToChannel(const vips::VImage& image) {
  Channel out(image.width(), image.height());
  ComputeInto(image, out.values().data(), out.values().size(), 1);
  return out;
}

bool Opaque(const Raster& raster) {
  // In blocks without a branch inside, which the compiler turns into vector code.
  const Pixel* p = raster.pixels().data();
  const size_t n = raster.pixels().size();
  for (size_t start = 0; start < n; start += 4096) {
    const size_t end = std::min(n, start + 4096);
    uint8_t all = 255;
    for (size_t i = start; i < end; ++i) all &= p[i].a;
    if (all != 255) return false;
  }
  return true;
}

namespace {

// How a picture stored on its side or mirrored is set upright: where each stored pixel lands.
struct Upright {
  Pixel* out;       // the upright raster
  int outWidth;     // its width
  int width;        // the stored picture's size
  int height;
  bool swap;        // stored rows become upright columns
  bool flipX;       // mirrored left to right, after the swap
  bool flipY;       // mirrored top to bottom, after the swap
};

// Puts a block of the stored picture the engine has computed in its upright place. The
// engine's threads place their blocks side by side; no two blocks overlap.
int PlaceUpright(VipsRegion* region, void*, void* a, void*, gboolean*) {
  const Upright& u = *static_cast<const Upright*>(a);
  const VipsRect* area = &region->valid;
  const ptrdiff_t w = u.outWidth;
  for (int y = area->top; y < area->top + area->height; ++y) {
    const auto* from = reinterpret_cast<const Pixel*>(VIPS_REGION_ADDR(region, area->left, y));
    // The upright place of the row's first pixel, and the step from one pixel to the next.
    ptrdiff_t start, step;
    if (u.swap) {
      const ptrdiff_t col = u.flipX ? u.height - 1 - y : y;
      start = (u.flipY ? u.width - 1 : 0) * w + col;
      step = u.flipY ? -w : w;
    } else {
      const ptrdiff_t row = u.flipY ? u.height - 1 - y : y;
      start = row * w + (u.flipX ? u.width - 1 : 0);
      step = u.flipX ? -1 : 1;
    }
    Pixel* to = u.out + start + area->left * step;
    for (int x = 0; x < area->width; ++x, to += step) *to = from[x];
  }
  return 0;
}

// Computes a picture of four 8-bit bands into a new raster, turned upright by the orientation
// the file states (2 to 8, as EXIF numbers them). The stored picture is decoded top to bottom
// as an upright one is, and each block is put in its upright place as it comes, so the picture
// is held once, in the upright raster.
Raster ToUprightRaster(const vips::VImage& image, int orientation) {
  const bool swap = orientation >= 5;
  Upright u{};
  u.width = image.width();
  u.height = image.height();
  u.swap = swap;
  // EXIF's numbers: 2 mirrored, 3 turned half round, 4 mirrored top to bottom; 5 to 8 stored
  // on the side: 5 transposed, 6 to be turned a quarter clockwise, 7 transverse, 8 a quarter
  // anticlockwise.
  u.flipX = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  u.flipY = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
  Raster out = Raster::Unset(swap ? u.height : u.width, swap ? u.width : u.height);
  u.out = out.pixels().data();
  u.outWidth = out.width();
  if (vips_sink(image.get_image(), nullptr, PlaceUpright, nullptr, &u, nullptr))
    throw vips::VError();
  return out;
}

// The orientation the file states, 1 when it states none. ImageMagick's loader gives the order
// of a file's rows there (a Targa stored from the bottom), which it has applied already.
int StatedOrientation(const vips::VImage& image) {
  VipsImage* im = image.get_image();
  const char* loader = nullptr;
  if (vips_image_get_typeof(im, "vips-loader") &&
      vips_image_get_string(im, "vips-loader", &loader) == 0 && loader &&
      g_str_has_prefix(loader, "magick"))
    return 1;
  return vips_image_get_orientation(im);
}

}  // namespace

Raster Decode(const std::string& path, double* ppi) {
  Start();
  const char* loader = FindLoader(path);
  // A JPEG whose data stops early is only warned of by its decoder, which fills the rest with
  // grey; every warning of that decoder is about damaged data, so any of them fails the read.
  const VipsFailOn failOn = loader && g_str_has_prefix(loader, "VipsForeignLoadJpeg")
                                ? VIPS_FAIL_ON_WARNING
                                : VIPS_FAIL_ON_TRUNCATED;
  // Read top to bottom in one pass, straight into the raster: the picture is held once.
  vips::VImage image =
      loader
          ? vips::VImage::new_from_file(path.c_str(), vips::VImage::option()
                                                          ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                                          ->set("fail_on", failOn))
          // Types with no signature (Targa) the ImageMagick loader knows by the extension.
          : vips::VImage::magickload(path.c_str(), vips::VImage::option()->set("fail_on", failOn));
  // So far only the header is read: a picture too large to hold goes no further.
  if (!FitsTheHost(image.width(), image.height())) throw TooLarge(image.width(), image.height());
  if (ppi) {
    // The engine's own default, 1 pixel a millimetre, stands for a file that gives none.
    const double xres = image.xres();
    *ppi = xres > 0 && xres != 1.0 ? std::round(xres * 25.4 * 1000) / 1000 : 0;
  }
  const int orientation = StatedOrientation(image);
  if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  if (image.bands() == 1) image = image.bandjoin({image, image});
  if (image.bands() == 2) image = image[0].bandjoin({image[0], image[0], image[1]});
  if (image.bands() == 3) image = image.bandjoin_const({255});
  if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
  // The loaders decode one strip after the other: a second thread puts the decoded strips in
  // place meanwhile; more would only hold more strips of the picture in their buffers.
  const int threads = vips_concurrency_get();
  vips_concurrency_set(2);
  try {
    Raster out = orientation >= 2 && orientation <= 8 ? ToUprightRaster(image, orientation)
                                                      : ToRaster(image);
    vips_concurrency_set(threads);
    return out;
  } catch (...) {
    vips_concurrency_set(threads);
    throw;
  }
}

namespace {

// The picture's colour, and its alpha `withAlpha`, at its resolution (the engine's is per mm).
vips::VImage ForSaving(const Raster& picture, bool withAlpha, double ppi) {
  vips::VImage image = Wrap(picture);
  if (!withAlpha) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
  const double perMm = (ppi > 0 ? ppi : 72.0) / 25.4;
  return image.copy(vips::VImage::option()->set("xres", perMm)->set("yres", perMm));
}

std::string Bytes(void* data, size_t size) {
  std::string out(static_cast<const char*>(data), size);
  g_free(data);
  return out;
}

}  // namespace

std::string EncodePng(const Raster& picture, bool withAlpha, double ppi) {
  void* data = nullptr;
  size_t size = 0;
  ForSaving(picture, withAlpha, ppi).write_to_buffer(".png", &data, &size);
  return Bytes(data, size);
}

std::string EncodeJpeg(const Raster& picture, double ppi) {
  void* data = nullptr;
  size_t size = 0;
  ForSaving(picture, false, ppi)
      .write_to_buffer(".jpg", &data, &size, vips::VImage::option()->set("Q", 95));
  return Bytes(data, size);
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
