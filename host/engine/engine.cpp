#include "host/engine/engine.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <jpeglib.h>
#include <tiffio.h>
// After the library, whose types its message codes need.
#include <jerror.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/codec.h"
#include "host/engine.h"

namespace host::engine_module {

// As many threads an operation as the engine takes by itself as it starts (one a core, or what
// VIPS_CONCURRENCY says): what SetThreads(0) gives back, since the engine's own setter leaves a
// 0 unheard.
static int defaultThreads = 1;

void StartOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The engine loads all its plug-in modules as it starts, a third of its start-up time. They
    // read only types its core does not (HEIF, JPEG XL, PDF, and through ImageMagick Targa,
    // BMP and PICT), so the host loads them when such a file comes (LoadModules).
    const int failed = VIPS_INIT("vexmoor");
    if (failed) throw vips::VError();
    // The engine's warnings (a picture cut short) reach the host as its errors, which say it in
    // the host's words; on the terminal they would only repeat it.
    g_log_set_handler(
        "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    // The engine's operation cache would keep pictures alive after the host has let them go,
    // and an image that wraps a raster must never outlive it in a cache.
    vips_cache_set_max(0);
    defaultThreads = vips_concurrency_get();
  });
}

// Where the engine in this process keeps its plug-in modules: beside its own library, in the
// folder of its own version, as it would look for them itself from its build's home.
std::string EnginePluginFolder() {
  Dl_info where{};
  // A string of the engine's own, so the library found is the one loaded.
  if (!dladdr(vips_version_string(), &where) || !where.dli_fname) return {};
  std::string dir = where.dli_fname;
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  return dir + "/vips-modules-" + std::to_string(vips_version(0)) + "." +
         std::to_string(vips_version(1));
}

namespace {

vips::VImage WrapBytes(const void* data, size_t size, int width, int height, int bands) {
  StartOnce();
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
    const std::string dir = EnginePluginFolder();
    GDir* folder = dir.empty() ? nullptr : g_dir_open(dir.c_str(), 0, nullptr);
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

namespace {

// Gives the engine the colour of a region of the raster's rows, three bytes a pixel.
int ColourOfRows(VipsRegion* region, void*, void* a, void*, gboolean*) {
  const Raster& raster = *static_cast<const Raster*>(a);
  const VipsRect& area = region->valid;
  for (int y = area.top; y < area.top + area.height; ++y) {
    const Pixel* from = raster.row(y) + area.left;
    auto* to = reinterpret_cast<uint8_t*>(VIPS_REGION_ADDR(region, area.left, y));
    // Whole pixels, each store's fourth byte overwritten by the next; the last alone.
    const int last = area.width - 1;
    for (int x = 0; x < last; ++x, to += 3) std::memcpy(to, &from[x], 4);
    std::memcpy(to, &from[last], 3);
  }
  return 0;
}

// Puts a block of three bands the engine has computed into the raster, opaque.
static_assert(std::endian::native == std::endian::little, "alpha is taken as the fourth byte");
// Where the engine's threads put an opaque picture: taken once, before they start, since the
// raster's own accessor marks it as changed and is not for several threads at once.
struct OpaqueTarget {
  Pixel* first;
  int width;
};

int PlaceOpaque(VipsRegion* region, void*, void* a, void*, gboolean*) {
  const OpaqueTarget& target = *static_cast<const OpaqueTarget*>(a);
  const VipsRect& area = region->valid;
  for (int y = area.top; y < area.top + area.height; ++y) {
    const auto* from = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region, area.left, y));
    Pixel* to = target.first + static_cast<size_t>(y) * target.width + area.left;
    // Four bytes read a pixel, the fourth (the next pixel's) replaced by 255; the last alone.
    const int last = area.width - 1;
    for (int x = 0; x < last; ++x, from += 3) {
      uint32_t v;
      std::memcpy(&v, from, 4);
      v |= 0xFF000000u;  // little-endian: the fourth byte is alpha
      std::memcpy(&to[x], &v, 4);
    }
    to[last] = Pixel{from[0], from[1], from[2], 255};
  }
  return 0;
}

}  // namespace

vips::VImage WrapColour(const Raster& raster) {
  StartOnce();
  if (raster.empty()) throw std::invalid_argument("the engine got an empty picture");
  VipsImage* image = vips_image_new();
  vips_image_init_fields(image, raster.width(), raster.height(), 3, VIPS_FORMAT_UCHAR,
                         VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
  if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_ANY, nullptr) ||
      vips_image_generate(image, nullptr, ColourOfRows, nullptr, const_cast<Raster*>(&raster),
                          nullptr)) {
    g_object_unref(image);
    throw vips::VError();
  }
  return vips::VImage(image);
}

vips::VImage Wrap(const Channel& channel) {
  return WrapBytes(channel.values().data(), channel.values().size(), channel.width(),
                   channel.height(), 1)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
}

namespace {

// A picture the engine computes on one thread, whose blocks threads with nothing else to do
// may take a share of (Engine::Help). Each thread computes the blocks it takes in a region of
// its own, as the engine's own threads do; no block is computed twice.
struct SharedWork {
  VipsImage* image;
  VipsGenerateFn place;
  void* a;
  int tileWidth = 0, tileHeight = 0;
  int across = 0, blocks = 0;
  std::atomic<int> next{0};  // the next block not yet taken
  std::atomic<bool> failed{false};
  int helpers = 0;  // threads at work on it besides its own (under gShared.lock)
};

// The work on offer, and who is told when more comes.
struct SharedBlocks {
  std::mutex lock;
  std::condition_variable helped;  // a helper let go of its work
  std::vector<SharedWork*> work;
  std::map<int, std::function<void()>> told;
  int lastTold = 0;
  std::atomic<uint64_t> offers{0};
};
SharedBlocks gShared;

// Takes blocks of the work and computes them until none is left.
void ComputeBlocks(SharedWork& w) {
  VipsRegion* region = vips_region_new(w.image);
  if (!region) {
    w.failed = true;
    return;
  }
  for (int i = 0; !w.failed && (i = w.next.fetch_add(1)) < w.blocks;) {
    const int left = i % w.across * w.tileWidth, top = i / w.across * w.tileHeight;
    const VipsRect tile{left, top, std::min(w.tileWidth, w.image->Xsize - left),
                        std::min(w.tileHeight, w.image->Ysize - top)};
    gboolean stop = FALSE;
    if (vips_region_prepare(region, &tile) != 0 ||
        w.place(region, nullptr, w.a, nullptr, &stop) != 0)
      w.failed = true;
  }
  g_object_unref(region);
}

// Hands every part of the image, computed, to `place` (as vips_sink does). On the engine's
// threads; when it keeps to one thread an operation (while a folder run's photos are worked on
// by threads of their own) on the calling thread itself, in the engine's own blocks: the
// engine's own single thread would only take turns with the caller, waking it for each of its
// blocks. Threads that have nothing else to do meanwhile take a share of the blocks, so they
// may be computed out of order, as on the engine's own threads (its loaders that read from the
// top keep their threads in turn themselves). Every part is computed the same way in either
// case.
bool Sink(VipsImage* image, VipsGenerateFn place, void* a) {
  if (vips_concurrency_get() > 1) return vips_sink(image, nullptr, place, nullptr, a, nullptr) == 0;
  SharedWork w{image, place, a};
  int lines = 0;
  vips_get_tile_size(image, &w.tileWidth, &w.tileHeight, &lines);
  w.across = (image->Xsize + w.tileWidth - 1) / w.tileWidth;
  w.blocks = w.across * ((image->Ysize + w.tileHeight - 1) / w.tileHeight);
  const bool offered = w.blocks > 1;
  if (offered) {
    std::lock_guard<std::mutex> hold(gShared.lock);
    gShared.work.push_back(&w);
    ++gShared.offers;
    for (const auto& [id, tell] : gShared.told) tell();
  }
  ComputeBlocks(w);
  if (offered) {
    std::unique_lock<std::mutex> hold(gShared.lock);
    std::erase(gShared.work, &w);
    // A helper may still be at its last block.
    gShared.helped.wait(hold, [&] { return w.helpers == 0; });
  }
  return !w.failed;
}

}  // namespace

Raster ToRaster(const vips::VImage& image) {
  static_assert(sizeof(Pixel) == 4);
  Raster out = Raster::Unset(image.width(), image.height());
  ComputeInto(image, out.pixels().data(), out.pixels().size() * sizeof(Pixel), 4);
  return out;
}

Raster ToOpaqueRaster(const vips::VImage& image) {
  if (image.bands() != 3 || image.format() != VIPS_FORMAT_UCHAR)
    throw std::logic_error("the engine's result is not of the expected kind");
  Raster out = Raster::Unset(image.width(), image.height());
  OpaqueTarget target{out.pixels().data(), out.width()};
  if (!Sink(image.get_image(), PlaceOpaque, &target)) throw vips::VError();
  out.SetKnownOpaque();
  return out;
}

Channel ToChannel(const vips::VImage& image) {
  Channel out(image.width(), image.height());
  ComputeInto(image, out.values().data(), out.values().size(), 1);
  return out;
}

namespace {

// How a picture stored on its side or mirrored is set upright: where each stored pixel lands.
struct Upright {
  Pixel* out;    // the upright raster
  int outWidth;  // its width
  int width;     // the stored picture's size
  int height;
  bool swap;   // stored rows become upright columns
  bool flipX;  // mirrored left to right, after the swap
  bool flipY;  // mirrored top to bottom, after the swap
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

// The loader that read an image ("ppmload", "tiffload", ...); "" when it does not say.
std::string LoaderOf(const vips::VImage& image) {
  VipsImage* im = image.get_image();
  const char* loader = nullptr;
  if (vips_image_get_typeof(im, "vips-loader") &&
      vips_image_get_string(im, "vips-loader", &loader) == 0 && loader)
    return loader;
  return {};
}

// The orientation the file states, 1 when it states none. ImageMagick's loader gives the order
// of a file's rows there (a Targa stored from the bottom), which it has applied already.
int StatedOrientation(const vips::VImage& image) {
  if (LoaderOf(image).starts_with("magick")) return 1;
  return vips_image_get_orientation(image.get_image());
}

// A file as the engine reads its header: the picture's size, resolution and orientation,
// before any pixel is decoded.
struct Header {
  vips::VImage image;
  int orientation = 1;
};

// The first `count` bytes of a file, fewer when it is shorter; none when it cannot be read.
std::string FileStart(const std::string& path, size_t count) {
  std::string head(count, '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  head.resize(std::fread(head.data(), 1, count, file));
  std::fclose(file);
  return head;
}

// Whether the file begins as data packed by gzip, zip, compress, pack or bzip2. No picture the
// host opens does, but the engine's FITS loader unpacks such a file whole into memory only to
// see whether it is its own: a file of one megabyte took a gigabyte and seconds before it was
// found to be no picture at all.
bool PackedData(const std::string& path) {
  const std::string head = FileStart(path, 3);
  if (head.size() >= 2 && head[0] == '\x1f' &&
      (head[1] == '\x8b' || head[1] == '\x9d' || head[1] == '\x1e' || head[1] == '\xa0'))
    return true;
  return head.starts_with("PK") || head == "BZh";
}

// A PAM: "P7" and white space (ImageMagick reads it; the engine's PNM loader does not).
bool StartsAsPam(const std::string& path) {
  const std::string head = FileStart(path, 3);
  return head.size() == 3 && head.starts_with("P7") &&
         std::string_view(" \t\n\v\f\r").find(head[2]) != std::string_view::npos;
}

// The size a BMP, Targa or PICT states in its header; nothing for any other file, or a size that
// is no size (ImageMagick refuses it). The engine's ImageMagick loader knows a picture's size
// only once it has decoded it whole.
std::optional<std::pair<int, int>> StatedSize(const std::string& path) {
  const std::string head = FileStart(path, 522);
  const auto byte = [&head](size_t at) {
    return static_cast<int64_t>(static_cast<uint8_t>(head[at]));
  };
  const auto le16 = [&byte](size_t at) { return byte(at) | byte(at + 1) << 8; };
  const auto le32 = [&](size_t at) {
    return static_cast<int64_t>(
        static_cast<int32_t>(static_cast<uint32_t>(le16(at) | le16(at + 2) << 16)));
  };
  const auto be16 = [&byte](size_t at) {
    return static_cast<int64_t>(
        static_cast<int16_t>(static_cast<uint16_t>(byte(at) << 8 | byte(at + 1))));
  };
  const auto size = [](int64_t w, int64_t h) -> std::optional<std::pair<int, int>> {
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
  };
  const std::string ext = LowerExtension(path);
  if (head.starts_with("BM") && head.size() >= 26) {
    // The oldest header gives 16-bit sizes; the others 32-bit, a negative height for rows stored
    // from the top.
    if (le32(14) == 12) return size(le16(18), le16(20));
    return size(le32(18), std::abs(le32(22)));
  }
  if ((ext == "tga" || ext == "targa") && head.size() >= 18) return size(le16(12), le16(14));
  // After the 512 bytes Mac programs skip, the picture's size (2 bytes), then its frame: top,
  // left, bottom, right.
  if ((ext == "pct" || ext == "pict") && head.size() >= 522)
    return size(be16(520) - be16(516), be16(518) - be16(514));
  return std::nullopt;
}

// The engine's PNM loader takes a missing height as 1 and fills data that is not there, one value
// at a time ("P3 1180928", nine bytes, took 15 s to open as 1180928 x 1). So the host reads the
// header first: it must state a whole size, and the file hold at least the data that size takes.
// A PAM (P7), which the engine reads through ImageMagick, gets the same checks: its keywords
// state the size, the samples a pixel and their largest value. Throws TooLarge beyond the
// host's limit, and a plain error for a damaged file.
void CheckPnmHeader(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file) return;  // the engine says why
  std::FILE* f = file.get();
  const auto damaged = [] { throw std::runtime_error("the PNM header states no whole picture"); };
  const auto space = [](int c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // The next field: after white space and comments, up to the white space that ends it.
  const auto field = [&] {
    int c = std::getc(f);
    while (space(c) || c == '#') {
      if (c == '#')
        while (c != EOF && c != '\n' && c != '\r') c = std::getc(f);
      c = std::getc(f);
    }
    std::string text;
    for (; c != EOF && !space(c) && c != '#' && text.size() < 32; c = std::getc(f))
      text.push_back(static_cast<char>(c));
    if (c != EOF) std::ungetc(c, f);
    return text;
  };
  const auto number = [&] {
    const std::string text = field();
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos)
      damaged();
    return std::stoull(text);
  };
  const auto bytesOf = [](uint64_t maxValue) -> uint64_t {
    return maxValue < 256 ? 1 : maxValue < 65536 ? 2 : 4;
  };
  char magic[2] = {};
  if (std::fread(magic, 1, 2, f) != 2) damaged();
  const char kind = magic[1];
  uint64_t width = 0, height = 0;
  uint64_t samples = kind == '3' || kind == '6' || kind == 'F' ? 3 : 1;  // a pixel's
  uint64_t sampleBytes = 1;
  if (kind == '7') {
    // Lines of a keyword and its value, to ENDHDR; a tuple type's name, or a keyword the host
    // does not know, is passed over to the end of its line.
    uint64_t maxValue = 0;
    samples = 0;
    for (;;) {
      std::string key = field();
      if (key.empty()) damaged();
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (key == "ENDHDR") break;
      if (key == "WIDTH") {
        width = number();
      } else if (key == "HEIGHT") {
        height = number();
      } else if (key == "DEPTH") {
        samples = number();
      } else if (key == "MAXVAL") {
        maxValue = number();
      } else {
        for (int c = std::getc(f); c != EOF && c != '\n' && c != '\r';) c = std::getc(f);
      }
    }
    if (samples == 0 || maxValue == 0) damaged();
    sampleBytes = bytesOf(maxValue);
  } else {
    width = number();
    height = number();
  }
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) damaged();
  if (kind == 'F' || kind == 'f') {
    // The scale, whose sign gives the byte order of 4-byte samples.
    const std::string scale = field();
    char* end = nullptr;
    std::strtod(scale.c_str(), &end);
    if (scale.empty() || *end != '\0') damaged();
    sampleBytes = 4;
  } else if (kind != '1' && kind != '4' && kind != '7') {
    const uint64_t maxValue = number();
    if (maxValue == 0) damaged();
    sampleBytes = bytesOf(maxValue);
  }
  if (!FitsTheHost(width, height))
    throw TooLarge(static_cast<int>(width), static_cast<int>(height));
  const long headerEnd = std::ftell(f);
  if (headerEnd < 0 || std::fseek(f, 0, SEEK_END) != 0) return;
  const long fileEnd = std::ftell(f);
  // Raw data follows one white space; a plain PNM's values take a digit and a space each, a plain
  // bitmap's a digit. No product passes 64 bits: at most 2^28 pixels, of at most ten digits'
  // samples, four bytes each.
  const uint64_t values = width * height * samples;
  const uint64_t need = kind == '1'                  ? values
                        : kind == '2' || kind == '3' ? 2 * values - 1
                        : kind == '4'                ? 1 + (width + 7) / 8 * height
                                                     : 1 + values * sampleBytes;
  if (fileEnd < headerEnd || static_cast<uint64_t>(fileEnd - headerEnd) < need) damaged();
}

// Whether the file is a TIFF whose first picture libtiff reads, of floating-point samples: asked
// once the engine's TIFF loader has refused its header. The loader reads floats of 32 bits, not
// the half floats of 16 bits that image editors write for HDR work, nor those of 64 bits (not
// even its own): such a file is whole, but of a kind the host cannot read.
bool FloatTiffTheEngineDoesNotRead(const std::string& path) {
  const std::string head = FileStart(path, 4);
  if (head != std::string("II*\0", 4) && head != std::string("MM\0*", 4)) return false;
  // libtiff's messages stay with this reading: the file's fault is said in the host's words.
  const auto quiet = [](TIFF*, void*, const char*, const char*, va_list) { return 1; };
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return false;
  uint16_t format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFClose(tiff);
  return format == SAMPLEFORMAT_IEEEFP || format == SAMPLEFORMAT_COMPLEXIEEEFP;
}

// `jpegFailOn`: the file is known to begin as a JPEG, so the engine is not asked to find its
// loader, and its loader fails at that level.
Header ReadHeader(const std::string& path, double* ppi,
                  std::optional<VipsFailOn> jpegFailOn = std::nullopt) {
  StartOnce();
  if (!jpegFailOn && PackedData(path)) throw std::runtime_error("packed data, not a picture");
  const char* loader = jpegFailOn ? "VipsForeignLoadJpegFile" : FindLoader(path);
  if (!loader || g_str_has_prefix(loader, "VipsForeignLoadMagick"))
    if (const auto size = StatedSize(path); size && !FitsTheHost(size->first, size->second))
      throw TooLarge(size->first, size->second);
  if ((loader && g_str_has_prefix(loader, "VipsForeignLoadPpm")) || StartsAsPam(path))
    CheckPnmHeader(path);
  // Data cut short is only warned of by the JPEG decoder, which fills the rest with grey: unless
  // told otherwise, any of its warnings fails the read.
  const VipsFailOn failOn = jpegFailOn ? *jpegFailOn
                            : loader && g_str_has_prefix(loader, "VipsForeignLoadJpeg")
                                ? VIPS_FAIL_ON_WARNING
                                : VIPS_FAIL_ON_TRUNCATED;
  // Read top to bottom in one pass, straight into the raster: the picture is held once.
  const auto options = [failOn] {
    return vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", failOn);
  };
  Header h;
  if (jpegFailOn)
    h.image = vips::VImage::jpegload(path.c_str(), options());
  else if (loader)
    h.image = vips::VImage::new_from_file(path.c_str(), options());
  else  // Types with no signature (Targa) the ImageMagick loader knows by the extension.
    h.image =
        vips::VImage::magickload(path.c_str(), vips::VImage::option()->set("fail_on", failOn));
  // So far only the header is read: a picture too large to hold goes no further.
  if (!FitsTheHost(h.image.width(), h.image.height()))
    throw TooLarge(h.image.width(), h.image.height());
  if (ppi) {
    // The engine's own default, 1 pixel a millimetre, stands for a file that gives none.
    const double xres = h.image.xres();
    *ppi = xres > 0 && xres != 1.0 ? std::round(xres * 25.4 * 1000) / 1000 : 0;
    // A resolution in whole pixels a metre (PNG, BMP) cannot state 72 ppi: 2834 or 2835 stand
    // for it, and 2834 is also what the engine gives a PNG that states none. Within a pixel a
    // metre of a whole number of pixels an inch, that number is meant.
    const double whole = std::round(*ppi);
    if (std::abs(xres * 1000 - whole / 0.0254) < 1) *ppi = whole;
  }
  h.orientation = StatedOrientation(h.image);
  return h;
}

// A colour JPEG stored upright, the photo a camera writes: the JPEG library can decode it
// straight into the raster.
bool IsPlainJpeg(const Header& h) {
  return h.orientation == 1 && LoaderOf(h.image).starts_with("jpegload") && h.image.bands() == 3 &&
         h.image.format() == VIPS_FORMAT_UCHAR &&
         h.image.interpretation() == VIPS_INTERPRETATION_sRGB;
}

// What the JPEG library made of a file's data.
enum class JpegData {
  kWhole,        // every row's data was there, whatever the library warned of
  kDamaged,      // cut short or spoilt: the library filled in grey, or gave up
  kUnsupported,  // a kind of JPEG the library does not decode (12 bits a sample, lossless)
  kElsewhere,    // not decoded here: not the picture expected, or the library gave up
};

// What a decode with the JPEG library holds, on the heap: it must keep its values across the
// jump back from the library, and it lets go of them however the decode ends. It notes what
// the library warns of, and jumps back at the first sign of picture data it had to make up.
struct JpegReader {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf failed;
  bool created = false;
  std::FILE* file = nullptr;
  Raster out;
  std::vector<JSAMPLE> row;                // a row decoded into nothing (JudgeJpeg)
  JpegData gaveUp = JpegData::kElsewhere;  // why the library jumped back
  bool endedEarly = false;                 // the file ended before its end marker
  unsigned scanned = 0;                    // the components a scan has carried, a bit each

  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&info);
    if (file) std::fclose(file);
  }

  // Opens the file for the library; false when it cannot be opened. The caller then sets the
  // point to jump back to and makes the decoder (jpeg_create_decompress may fail too).
  bool Open(const std::string& path) {
    info.err = jpeg_std_error(&errors);
    info.client_data = this;
    errors.error_exit = [](j_common_ptr info) {
      JpegReader& r = Of(info);
      const int code = info->err->msg_code;
      r.gaveUp =
          code == JERR_BAD_PRECISION || code == JERR_SOF_UNSUPPORTED || code == JERR_NOT_COMPILED
              ? JpegData::kUnsupported
              : JpegData::kElsewhere;
      std::longjmp(r.failed, 1);
    };
    errors.emit_message = [](j_common_ptr info, int level) {
      if (level >= 0) return;  // a trace
      JpegReader& r = Of(info);
      switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:  // whole or not, its scans tell (Whole)
          r.endedEarly = true;
          break;
        case JWRN_HIT_MARKER:  // a scan's data stops before its last block
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
          r.gaveUp = JpegData::kDamaged;
          std::longjmp(r.failed, 1);
        default:  // spoils no pixel: a newer JFIF header, stray bytes between markers, ...
          break;
      }
    };
    // Called as each scan's data is read: which components it carries.
    progress.progress_monitor = [](j_common_ptr info) {
      const auto* d = reinterpret_cast<j_decompress_ptr>(info);
      for (int i = 0; i < d->comps_in_scan; ++i)
        Of(info).scanned |= 1u << d->cur_comp_info[i]->component_index;
    };
    file = std::fopen(path.c_str(), "rb");
    return file != nullptr;
  }

  void Begin() {
    jpeg_create_decompress(&info);
    created = true;
    info.progress = &progress;  // making the decoder clears it
    // Where the file ends early, the source gives the decoder an end marker of its own. The
    // Huffman decoder reads bytes ahead of the bits it decodes, but warns that it hit a marker
    // only when it needs a bit the data does not hold (JWRN_HIT_MARKER, above): the file's own
    // bytes then held the last row's data, or they did not, the same way for every content and
    // for every shorter cut of the file.
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
  }

  // After the last row, before the library lets go of its tables: whether the file's own data
  // built the picture. A file that ends without its end marker has when no scan ran out of bits
  // (else the library jumped back already) and the scans read have built every component to its
  // last bit; one cut between two scans has not. An arithmetic decoder takes the data's end as
  // zero bits, which its coder leaves out on purpose, so without the end marker nothing tells a
  // whole picture from a cut one.
  bool Whole() const {
    if (!endedEarly) return true;
    if (info.arith_code) return false;
    if (!info.progressive_mode) return scanned == (1u << info.num_components) - 1;
    for (int c = 0; c < info.num_components; ++c)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (info.coef_bits[c][k] != 0) return false;
    return true;
  }

  static JpegReader& Of(j_common_ptr info) { return *static_cast<JpegReader*>(info->client_data); }
};

// Decodes a plain JPEG with the JPEG library, four bytes a pixel, alpha 255, as the rows come:
// the engine's own loader uses the same library with the same settings (and then joins the
// fourth band, a second pass). Nothing when its data is not whole, or the file is not the one
// the header described (`data` says which); the engine's loader then reads it, as it does every
// other file.
std::optional<Raster> DecodeJpeg(const std::string& path, int width, int height,
                                 JpegData* data = nullptr) {
  const auto r = std::make_unique<JpegReader>();
  if (!r->Open(path)) return std::nullopt;
  if (setjmp(r->failed) != 0) {
    if (data) *data = r->gaveUp;
    return std::nullopt;
  }
  r->Begin();
  if (r->info.num_components != 3 || static_cast<int>(r->info.image_width) != width ||
      static_cast<int>(r->info.image_height) != height ||
      (r->info.jpeg_color_space != JCS_YCbCr && r->info.jpeg_color_space != JCS_RGB))
    return std::nullopt;
  r->info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&r->info);
  r->out = Raster::Unset(width, height);
  Pixel* const first = r->out.row(0);
  while (r->info.output_scanline < r->info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION at = r->info.output_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(16, r->info.output_height - at);
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = reinterpret_cast<JSAMPROW>(first + static_cast<size_t>(at + i) * width);
    jpeg_read_scanlines(&r->info, rows, n);
  }
  const bool whole = r->Whole();
  jpeg_finish_decompress(&r->info);
  if (!whole) {
    if (data) *data = JpegData::kDamaged;
    return std::nullopt;
  }
  if (data) *data = JpegData::kWhole;
  r->out.SetKnownOpaque();
  return std::move(r->out);
}

// Whether a JPEG's data is whole, by decoding it with the JPEG library a row at a time into
// nothing: for a JPEG the engine's loader refused at the library's first warning.
JpegData JudgeJpeg(const std::string& path) {
  const auto r = std::make_unique<JpegReader>();
  if (!r->Open(path)) return JpegData::kDamaged;
  if (setjmp(r->failed) != 0)
    return r->gaveUp == JpegData::kUnsupported ? JpegData::kUnsupported : JpegData::kDamaged;
  r->Begin();
  if (!FitsTheHost(r->info.image_width, r->info.image_height)) return JpegData::kDamaged;
  jpeg_start_decompress(&r->info);
  // Held by the reader: a jump back from the library passes over the destructors here.
  r->row.resize(static_cast<size_t>(r->info.output_width) * r->info.output_components);
  JSAMPROW rows[1] = {r->row.data()};
  while (r->info.output_scanline < r->info.output_height) jpeg_read_scanlines(&r->info, rows, 1);
  const bool whole = r->Whole();
  jpeg_finish_decompress(&r->info);
  return whole ? JpegData::kWhole : JpegData::kDamaged;
}

// An alpha band of floating values from 0 to `opaque`, in 8 bits.
vips::VImage FloatAlpha(const vips::VImage& alpha, double opaque) {
  return To8Bit(alpha.linear(255.0 / opaque, 0.0));
}

// Samples beyond the engine's bytes and 16-bit words mean what their type says they mean. PFM
// holds values from 0 to 1 (times the size of its scale) with its rows stored bottom to top, as
// ImageMagick shows it; a float TIFF, a Radiance or an OpenEXR picture holds linear light, as
// GIMP and the engine's own colour conversion take it (a TIFF's alpha from 0 to 1, an OpenEXR's
// as the engine gives it, from 0 to 255); unsigned 32-bit samples span their whole range, as
// ImageMagick reads them. Each comes in 8 bits, with the orientation a PFM's row order needs.
// Any other such picture (signed samples, floats of FITS, of the engine's own files, of
// matrices) states no range it can be shown from: refused rather than shown black or white.
vips::VImage FromWideSamples(const vips::VImage& image, int* orientation) {
  const VipsBandFormat format = image.format();
  const VipsInterpretation kind = image.interpretation();
  if (vips_band_format_iscomplex(format)) throw Unsupported();
  // Colour spaces whose values have one meaning wherever they come from: the engine converts
  // them itself.
  if (kind == VIPS_INTERPRETATION_LAB || kind == VIPS_INTERPRETATION_LABS ||
      kind == VIPS_INTERPRETATION_LCH || kind == VIPS_INTERPRETATION_XYZ ||
      kind == VIPS_INTERPRETATION_YXY || kind == VIPS_INTERPRETATION_CMC)
    return image;
  if (format == VIPS_FORMAT_UINT) return To8Bit(image.linear(255.0 / UINT32_MAX, 0.0));
  if (format == VIPS_FORMAT_CHAR || format == VIPS_FORMAT_SHORT || format == VIPS_FORMAT_INT)
    throw Unsupported();
  if (!vips_band_format_isfloat(format)) return image;
  const std::string loader = LoaderOf(image);
  const int bands = image.bands();
  if (loader == "ppmload") {
    double scale = 1;
    if (vips_image_get_typeof(image.get_image(), "pfm-scale"))
      scale = std::abs(image.get_double("pfm-scale"));
    *orientation = 4;  // mirrored top to bottom: the last row stored first
    return To8Bit(image.linear(255.0 * scale, 0.0));
  }
  const bool tiff = loader == "tiffload";
  if (kind != VIPS_INTERPRETATION_scRGB && !(tiff && kind == VIPS_INTERPRETATION_B_W))
    throw Unsupported();
  const int colours = kind == VIPS_INTERPRETATION_B_W ? 1 : 3;
  if (bands < colours) throw Unsupported();
  vips::VImage colour = image.extract_band(0, vips::VImage::option()->set("n", colours));
  if (colours == 1) colour = vips::VImage::bandjoin({colour, colour, colour});
  colour = colour.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB))
               .colourspace(VIPS_INTERPRETATION_sRGB);
  if (bands == colours) return colour;
  return colour.bandjoin(FloatAlpha(image[colours], tiff ? 1.0 : 255.0));
}

// The engine's decoding of a file whose header it has read, into a raster.
Raster DecodeWithEngine(const Header& h) {
  int orientation = h.orientation;
  vips::VImage image = FromWideSamples(h.image, &orientation);
  if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  // A picture of one or three bands has no alpha: it says so, and nobody looks at it again.
  const bool opaque = image.bands() == 1 || image.bands() == 3;
  const bool upright = !(orientation >= 2 && orientation <= 8);
  // The engine's bandjoin of a list is a static function: the list is the whole picture.
  if (image.bands() == 1) image = vips::VImage::bandjoin({image, image, image});
  if (image.bands() == 2) image = vips::VImage::bandjoin({image[0], image[0], image[0], image[1]});
  // An opaque picture stored upright goes into the raster as its colour; the raster adds alpha.
  if (image.bands() == 3 && !upright) image = image.bandjoin_const({255});
  if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
  // The loaders decode one strip after the other: a second thread puts the decoded strips in
  // place meanwhile; more would only hold more strips of the picture in their buffers.
  const int threads = vips_concurrency_get();
  vips_concurrency_set(2);
  try {
    Raster out = !upright             ? ToUprightRaster(image, orientation)
                 : image.bands() == 3 ? ToOpaqueRaster(image)
                                      : ToRaster(image);
    vips_concurrency_set(threads);
    if (opaque) out.SetKnownOpaque();
    return out;
  } catch (...) {
    vips_concurrency_set(threads);
    throw;
  }
}

// A JPEG's decoder warns of much that spoils no pixel (a newer JFIF header, stray bytes between
// markers, a file that ends without its end marker), so the host judges the data itself: a
// JPEG opens when every row's data is there, and is refused when the data stops before its last
// row or is spoilt (the decoder would fill the rest with grey).
Raster DecodeJpegFile(const std::string& path, double* ppi) {
  std::optional<Header> lenient;
  try {
    lenient = ReadHeader(path, ppi, VIPS_FAIL_ON_NONE);
  } catch (const vips::VError&) {
    if (JudgeJpeg(path) == JpegData::kUnsupported) throw Unsupported();
    throw;
  }
  if (IsPlainJpeg(*lenient)) {
    JpegData data = JpegData::kElsewhere;
    if (std::optional<Raster> direct =
            DecodeJpeg(path, lenient->image.width(), lenient->image.height(), &data))
      return std::move(*direct);
    if (data == JpegData::kDamaged) throw vips::VError("the JPEG's data is not whole");
    if (data == JpegData::kUnsupported) throw Unsupported();
  }
  // Any other JPEG (grey, CMYK, stored on its side) the engine's loader decodes once the JPEG
  // library has judged its data whole. The loader's own refusal at the library's first warning
  // cannot stand in for that: now and then it lets a warning in the last strip pass, and the
  // picture opened with its cut rows grey.
  const JpegData data = JudgeJpeg(path);
  if (data == JpegData::kUnsupported) throw Unsupported();
  if (data != JpegData::kWhole) throw vips::VError("the JPEG's data is not whole");
  return DecodeWithEngine(*lenient);
}

}  // namespace

std::string Engine::PluginFolder() {
  return EnginePluginFolder();
}

void Engine::Start() try { StartOnce(); } catch (const vips::VError& e) {
  Fail(e);
}

int Engine::TellOfWork(std::function<void()> tell) {
  std::lock_guard<std::mutex> hold(gShared.lock);
  gShared.told[++gShared.lastTold] = std::move(tell);
  return gShared.lastTold;
}

void Engine::StopTelling(int id) {
  std::lock_guard<std::mutex> hold(gShared.lock);
  gShared.told.erase(id);
}

uint64_t Engine::WorkOffered() {
  return gShared.offers;
}

bool Engine::Help() {
  bool helped = false;
  for (;;) {
    SharedWork* w = nullptr;
    {
      std::lock_guard<std::mutex> hold(gShared.lock);
      for (SharedWork* o : gShared.work)
        if (o->next < o->blocks && !o->failed) {
          w = o;
          break;
        }
      if (!w) return helped;
      ++w->helpers;
    }
    ComputeBlocks(*w);
    helped = true;
    {
      std::lock_guard<std::mutex> hold(gShared.lock);
      --w->helpers;
    }
    gShared.helped.notify_all();
  }
}

void Engine::SetThreads(int threads) try {
  StartOnce();
  vips_concurrency_set(threads > 0 ? threads : defaultThreads);
} catch (const vips::VError& e) {
  Fail(e);
}

Raster Engine::Decode(const std::string& path, double* ppi) try {
  if (StartsAsJpeg(path)) return DecodeJpegFile(path, ppi);
  std::optional<Header> h;
  try {
    h = ReadHeader(path, ppi);
  } catch (const vips::VError&) {
    if (FloatTiffTheEngineDoesNotRead(path)) throw Unsupported();
    throw;
  }
  return DecodeWithEngine(*h);
} catch (const vips::VError& e) {
  Fail(e);
}

std::optional<Raster> Engine::DecodeStraight(const std::string& path, double* ppi,
                                             const std::function<bool(size_t)>& admit) {
  if (!StartsAsJpeg(path)) return std::nullopt;
  try {
    const Header h = ReadHeader(path, ppi, VIPS_FAIL_ON_NONE);
    const int width = h.image.width(), height = h.image.height();
    if (IsPlainJpeg(h) && (!admit || admit(size_t(width) * height * sizeof(Pixel))))
      return DecodeJpeg(path, width, height);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> Engine::JpegSize(const std::string& path) {
  if (!StartsAsJpeg(path)) return std::nullopt;
  const auto r = std::make_unique<JpegReader>();
  if (!r->Open(path)) return std::nullopt;
  if (setjmp(r->failed) != 0) return std::nullopt;
  r->Begin();
  return std::pair{static_cast<int>(r->info.image_width), static_cast<int>(r->info.image_height)};
}

namespace {

// The picture's colour, and its alpha `withAlpha`, at its resolution (the engine's is per mm).
vips::VImage ForSaving(const Raster& picture, bool withAlpha, double ppi) {
  const vips::VImage image = withAlpha ? Wrap(picture) : WrapColour(picture);
  const double perMm = (ppi > 0 ? ppi : 72.0) / 25.4;
  return image.copy(vips::VImage::option()->set("xres", perMm)->set("yres", perMm));
}

std::string Bytes(void* data, size_t size) {
  std::string out(static_cast<const char*>(data), size);
  g_free(data);
  return out;
}

}  // namespace

std::string Engine::EncodePng(const Raster& picture, bool withAlpha, double ppi) try {
  void* data = nullptr;
  size_t size = 0;
  ForSaving(picture, withAlpha, ppi).write_to_buffer(".png", &data, &size);
  return Bytes(data, size);
} catch (const vips::VError& e) {
  Fail(e);
}

std::string Engine::EncodeJpeg(const Raster& picture, double ppi) try {
  void* data = nullptr;
  size_t size = 0;
  ForSaving(picture, false, ppi)
      .write_to_buffer(".jpg", &data, &size, vips::VImage::option()->set("Q", 95));
  return Bytes(data, size);
} catch (const vips::VError& e) {
  Fail(e);
}

vips::VImage To8Bit(const vips::VImage& image) {
  // A cast alone would cut the fraction off; half up first rounds to the nearest.
  return image.linear(1.0, 0.5).cast(VIPS_FORMAT_UCHAR);
}

bool ReducesByBlocks(int width, int height, int scaleW, int scaleH) {
  // The engine's resize shrinks by a whole factor of floor(1 / (2 x scale)) on an axis before
  // its Lanczos reduction whenever that factor is 2 or more.
  return 4 * static_cast<int64_t>(scaleW) <= width || 4 * static_cast<int64_t>(scaleH) <= height;
}

namespace {

vips::VImage ReduceColumns(const vips::VImage& picture, double scale) {
  return picture.resize(
      1.0, vips::VImage::option()->set("vscale", scale)->set("kernel", VIPS_KERNEL_LANCZOS3));
}

}  // namespace

vips::VImage Scale(const vips::VImage& picture, bool opaque, int width, int height) {
  const int w = picture.width(), h = picture.height();
  if (w == width && h == height) return picture;
  const bool weighted = !opaque && picture.bands() == 4;
  vips::VImage out = weighted ? picture.premultiply() : picture;
  const double hs = static_cast<double>(width) / w, vs = static_cast<double>(height) / h;
  // Reducing: the engine's resize, Lanczos 3. An axis it is not asked to reduce stays as it is.
  if (out.format() == VIPS_FORMAT_UCHAR && !ReducesByBlocks(w, h, width, height)) {
    // Eight bits a channel: the engine reduces columns with vector code and rows one value at
    // a time, several times slower, so the rows are reduced as columns of the turned picture.
    // (Its block shrink is left to its resize: turned, that is computed many times over.)
    if (vs < 1) out = ReduceColumns(out, vs);
    if (hs < 1) out = ReduceColumns(out.rot(VIPS_ANGLE_D90), hs).rot(VIPS_ANGLE_D270);
  } else if (hs < 1 || vs < 1) {
    out = out.resize(std::min(hs, 1.0), vips::VImage::option()
                                            ->set("vscale", std::min(vs, 1.0))
                                            ->set("kernel", VIPS_KERNEL_LANCZOS3));
  }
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

}  // namespace host::engine_module
