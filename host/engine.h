#pragma once
// The host's pixel engine, libvips: how the host's rasters reach it and come back. Only host
// sources include this.
#include <vips/vips8>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/raster.h"

namespace host::engine {

// Starts the engine once; every function below calls it.
void Start();

// The folder of the engine's plug-in modules (HEIF, JPEG XL, PDF, ImageMagick's loader), found
// from the engine library loaded and its version, not from the build's.
std::string ModuleFolder();

// The raster as an engine image of four 8-bit bands, reading the raster's own memory (no
// copy): the raster must stay alive and unchanged until the image has been computed.
vips::VImage Wrap(const Raster& raster);
// The colour of an opaque raster as an engine image of three 8-bit bands, read from the raster
// as the engine asks for it (no copy): the fourth band of a picture that needs none is never
// carried through the engine's work. The raster must stay alive and unchanged until the image
// has been computed.
vips::VImage WrapColour(const Raster& raster);
// The channel as a one-band image, the same way.
vips::VImage Wrap(const Channel& channel);

// Computes an image of four 8-bit bands into a new raster, on all cores.
Raster ToRaster(const vips::VImage& image);
// Computes an image of three 8-bit bands into a new raster, opaque (and known to be), on all
// cores.
Raster ToOpaqueRaster(const vips::VImage& image);
// Computes a one-band 8-bit image into a new channel.
Channel ToChannel(const vips::VImage& image);

// Whether every pixel is opaque: such a picture is filtered without weighting by alpha. A
// raster known to be opaque (a decoded picture without alpha) is not looked at.
bool Opaque(const Raster& raster);

// The picture (four bands, or one) scaled to exactly width x height with the engine's
// resampler: Lanczos 3 when reducing, its (Catmull-Rom) cubic when enlarging. Unless `opaque`,
// colours are weighted by their alpha, so transparent pixels lend no colour to their neighbours.
vips::VImage Scale(const vips::VImage& picture, bool opaque, int width, int height);

// A picture of more pixels than the host holds (kMaxDocumentPixels), found from the file's
// header before any raster is made.
struct TooLarge : std::runtime_error {
  TooLarge(int w, int h) : std::runtime_error("the picture is too large"), width(w), height(h) {}
  int width, height;
};

// A file of a type the engine reads holding a kind of picture it cannot decode at all (a JPEG of
// 12 bits a sample): no damage, but no picture the host can read.
struct Unsupported : std::runtime_error {
  Unsupported() : std::runtime_error("the engine cannot decode this kind of picture") {}
};

// Reads the first picture of an image file into a raster: the types libvips reads itself (JPEG,
// PNG, TIFF, WebP, HEIF, GIF and more), and the rest (Targa, BMP, PICT) through its
// ImageMagick loader. Greyscale, 16-bit and CMYK pictures come as 8-bit RGB; a picture without
// alpha is opaque. A picture the file says is stored on its side or mirrored (an EXIF or TIFF
// orientation) comes upright, at its upright size. `ppi` gets the file's resolution in pixels
// per inch, 0 when it gives none. Throws TooLarge for a picture beyond the host's limit, and
// vips::VError when the file cannot be read, also when its data stops early or is spoilt (a JPEG
// opens whatever its decoder warns of when every row's data is there), Unsupported for a JPEG
// the decoder cannot decode. A picture without alpha comes known to be opaque. A colour JPEG
// stored upright goes from the JPEG library straight into the raster.
Raster Decode(const std::string& path, double* ppi = nullptr);
// The same for the pictures that go straight into the raster, on the caller's thread alone (the
// engine's loaders share the engine's threads with the host's work); nothing for any other
// file, or one that the straight way cannot read, which Decode then reads and judges. `admit`,
// when given, is asked with the bytes the raster will take once the header is read, before any
// raster is made; nothing is read when it says no.
std::optional<Raster> DecodeStraight(const std::string& path, double* ppi = nullptr,
                                     const std::function<bool(size_t)>& admit = {});

// The bytes of a PNG (RGB, or RGBA `withAlpha`) or a JPEG (RGB, quality 95) of the picture,
// with its resolution in pixels per inch.
std::string EncodePng(const Raster& picture, bool withAlpha, double ppi);
std::string EncodeJpeg(const Raster& picture, double ppi);

// Rounds an image of floating values to 8 bits (values out of range are held to 0 to 255).
vips::VImage To8Bit(const vips::VImage& image);

}  // namespace host::engine
