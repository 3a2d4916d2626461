#pragma once
// Inside the engine module: how the host's rasters reach libvips and come back. Only the
// module's own sources include this; the rest of the host uses host/engine.h.
#include <vips/vips8>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "host/engine.h"
#include "host/raster.h"

namespace host::engine_module {

using engine::Failure;
using engine::TooLarge;
using engine::Unsupported;

// The module's object: the host's calls (host/engine.h), each defined beside the code it runs
// on (engine.cpp, tiff.cpp, text.cpp, module.cpp). The engine's own errors leave it as the
// host's: a call that reaches the engine ends in `catch (const vips::VError& e) { Fail(e); }`.
class Engine final : public engine::Module {
 public:
  std::string PluginFolder() override;
  void Start() override;
  void SetThreads(int threads) override;
  int TellOfWork(std::function<void()> tell) override;
  void StopTelling(int id) override;
  uint64_t WorkOffered() override;
  bool Help() override;
  Raster Decode(const std::string& path, double* ppi) override;
  std::optional<Raster> DecodeStraight(const std::string& path, double* ppi,
                                       const std::function<bool(size_t)>& admit) override;
  std::optional<std::pair<int, int>> JpegSize(const std::string& path) override;
  std::string EncodePng(const Raster& picture, bool withAlpha, double ppi) override;
  std::string EncodeJpeg(const Raster& picture, double ppi) override;
  std::string EncodeTiff(const Raster& picture, bool withAlpha, double ppi,
                         std::string_view documentData) override;
  Raster Resample(const Raster& picture, bool opaque, const engine::Placement& to) override;
  bool ShrinksByBlocks(int width, int height, int scaleW, int scaleH) override;
  Channel Resample(const Channel& channel, const engine::Placement& to) override;
  Raster GaussianBlur(const Raster& picture, bool opaque, double sigma) override;
  Raster RenderText(const TextStyle& style, int width, int height) override;
};

// The engine's error as the host's.
[[noreturn]] void Fail(const vips::VError& error);

// Starts the engine once; everything that uses it calls this first.
void StartOnce();

// The folder of the engine's plug-in modules, beside the engine library loaded, in the folder
// of its own version.
std::string EnginePluginFolder();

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

// The picture (four bands, three, or one) scaled to exactly width x height with the engine's
// resampler: Lanczos 3 when reducing, its (Catmull-Rom) cubic when enlarging. Unless `opaque`,
// colours are weighted by their alpha, so transparent pixels lend no colour to their neighbours.
vips::VImage Scale(const vips::VImage& picture, bool opaque, int width, int height);
// Whether Scale shrinks the picture by whole blocks of pixels before its Lanczos reduction.
bool ReducesByBlocks(int width, int height, int scaleW, int scaleH);

// Rounds an image of floating values to 8 bits (values out of range are held to 0 to 255).
vips::VImage To8Bit(const vips::VImage& image);

}  // namespace host::engine_module
