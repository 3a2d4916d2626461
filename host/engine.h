#pragma once
// The host's pixel engine: libvips, with Pango for text, libjpeg for photos and libtiff for
// TIFF files. It is a module of the program's own (host/engine/, built as libvexmoor-engine.so),
// linked normally against those libraries and opened with the system's loader at its first
// use, or earlier by the program's start (platform/modules.h). The rest of the host reaches it
// only through this header, which names none of their types.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "host/raster.h"

namespace host {
struct TextStyle;
}

namespace host::engine {

// A picture of more pixels than the host holds (kMaxDocumentPixels), found from the file's
// header before any raster is made.
struct TooLarge : std::runtime_error {
  TooLarge(int w, int h) : std::runtime_error("the picture is too large"), width(w), height(h) {}
  int width, height;
};

// A file of a type the engine reads holding a kind of picture it cannot decode or show right (a
// JPEG of 12 bits a sample, a TIFF of half floats or signed samples): no damage, but no picture
// the host can read.
struct Unsupported : std::runtime_error {
  Unsupported() : std::runtime_error("the engine cannot decode this kind of picture") {}
};

// What the engine could not do, in its own words: a file it cannot read, data cut short.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a resampled picture goes: scaled to scaleW x scaleH, its top left corner put at x, y of
// a canvas of width x height (a negative place cuts its edge off), the rest of the canvas
// `background`.
struct Placement {
  int scaleW = 0, scaleH = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
  Pixel background{};
};

// What the engine does: the module's one object (from its entry, platform/module_entry.h) is
// reached with Get(). It throws only the host's errors: TooLarge, Unsupported, Failure for what
// the engine could not do.
class Module {
 public:
  virtual ~Module() = default;
  // The folder of the engine's own plug-in modules (HEIF, JPEG XL, PDF, ImageMagick's loader),
  // found from the engine library loaded and its version, not from the build's.
  virtual std::string PluginFolder() = 0;
  // Starts the engine once; every other call does it too.
  virtual void Start() = 0;
  // How many threads each operation started from now on may use; 0 for one a core.
  virtual void SetThreads(int threads) = 0;
  // Threads with nothing else to do can lend the engine a hand. While it keeps to one thread an
  // operation (SetThreads(1)), the thread that computes a picture offers its blocks to them, and
  // each helper computes the blocks it takes (the pixels come the same). `tell` is called, from
  // the offering thread, whenever work is offered, until StopTelling with the number TellOfWork
  // gave; WorkOffered counts the offers so far. Help computes blocks on offer until none is
  // left, and says whether it computed any.
  virtual int TellOfWork(std::function<void()> tell) = 0;
  virtual void StopTelling(int id) = 0;
  virtual uint64_t WorkOffered() = 0;
  virtual bool Help() = 0;
  // Reads the first picture of an image file into a raster: the types libvips reads itself
  // (JPEG, PNG, TIFF, WebP, HEIF, GIF and more), and the rest (Targa, BMP, PICT) through its
  // ImageMagick loader. Greyscale, 16-bit and CMYK pictures come as 8-bit RGB; a picture
  // without alpha is opaque. A picture the file says is stored on its side or mirrored (an EXIF
  // or TIFF orientation) comes upright, at its upright size. `ppi` gets the file's resolution
  // in pixels per inch, 0 when it gives none. Throws TooLarge for a picture beyond the host's
  // limit, and Failure when the file cannot be read, also when its data stops early or is
  // spoilt (a JPEG opens whatever its decoder warns of when every row's data is there), and
  // Unsupported for a kind of picture the host cannot show right. A picture without alpha comes
  // known to be opaque. A colour JPEG stored upright goes from the JPEG library straight into the
  // raster.
  virtual Raster Decode(const std::string& path, double* ppi = nullptr) = 0;
  // The same for the pictures that go straight into the raster, on the caller's thread alone
  // (the engine's loaders share the engine's threads with the host's work); nothing for any
  // other file, or one that the straight way cannot read, which Decode then reads and judges.
  // `admit`, when given, is asked with the bytes the raster will take once the header is read,
  // before any raster is made; nothing is read when it says no.
  virtual std::optional<Raster> DecodeStraight(const std::string& path, double* ppi = nullptr,
                                               const std::function<bool(size_t)>& admit = {}) = 0;
  // The size a JPEG's header states (width, height, as stored); nothing for any other file or
  // a header the JPEG library cannot read.
  virtual std::optional<std::pair<int, int>> JpegSize(const std::string& path) = 0;
  // The bytes of a PNG (RGB, or RGBA `withAlpha`) or a JPEG (RGB, quality 95) of the picture,
  // with its resolution in pixels per inch.
  virtual std::string EncodePng(const Raster& picture, bool withAlpha, double ppi) = 0;
  virtual std::string EncodeJpeg(const Raster& picture, double ppi) = 0;
  // A TIFF, RGB or RGBA; `documentData`, when not empty, is kept in the image editors' document
  // data tag (37724), as a layered TIFF keeps its layers beside the flattened picture.
  virtual std::string EncodeTiff(const Raster& picture, bool withAlpha, double ppi,
                                 std::string_view documentData) = 0;
  // The picture (or channel) scaled with the engine's resampler, Lanczos 3 when reducing, its
  // (Catmull-Rom) cubic when enlarging, and put in place, in one pass on all cores. Unless
  // `opaque` (Opaque below), colours are weighted by their alpha, so transparent pixels lend no
  // colour to their neighbours. An opaque picture on an opaque background comes known to be
  // opaque.
  virtual Raster Resample(const Raster& picture, bool opaque, const Placement& to) = 0;
  // Whether Resample takes a picture of width x height to scaleW x scaleH by first shrinking
  // it by whole blocks of pixels, as it does when either side comes to a quarter or less. Only
  // the engine's own threads evaluate that well: on one thread the block shrink is computed
  // many times over (several times the processor time of a fit that needs none).
  virtual bool ShrinksByBlocks(int width, int height, int scaleW, int scaleH) = 0;
  virtual Channel Resample(const Channel& channel, const Placement& to) = 0;
  // The picture blurred with a Gaussian of `sigma` pixels; an `opaque` one stays opaque.
  virtual Raster GaussianBlur(const Raster& picture, bool opaque, double sigma) = 0;
  // A text layer's pixels at the given document size.
  virtual Raster RenderText(const TextStyle& style, int width, int height) = 0;
};

// What the module calls of the program, handed to its entry: the host's pictures are made and
// let go with the program's own memory (host/raster.h), which keeps large buffers for the next
// picture whichever side lets them go.
struct ProgramFunctions {
  void* (*allocatePixels)(std::size_t bytes);
  void (*freePixels)(void* p, std::size_t bytes) noexcept;
};

// The module, opened at the first call. Throws platform::LibraryError, in words the user is
// shown, when the system cannot load it or a library it needs.
Module& Get();

// Sets what the engine's libraries read from the environment as they start: the engine's home
// (the program's own folder, which holds none of its plug-ins, so that its start writes nothing
// into the environment while other threads read it) and ImageMagick's policy folder, the host's
// own first. First thing in main, before any thread starts.
void PrepareProcess();

// Whether every pixel is opaque: such a picture is filtered without weighting by alpha. A
// raster known to be opaque (a decoded picture without alpha) is not looked at.
bool Opaque(const Raster& raster);

}  // namespace host::engine
