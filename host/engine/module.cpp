// The engine module's entry, its blur and resampling, and the engine's errors in the host's
// terms. Nothing of libvips leaves the module.
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/engine/engine.h"
#include "platform/module_entry.h"

namespace host::engine_module {

namespace {

// One row of the Gaussian, in the form the engine's fast 8-bit convolution holds a mask:
// whole numbers (at most 127) over a power of two. Built so, the mask the engine runs is this
// one exactly; its own Gaussian mask is rounded further, so that it darkens a flat picture by
// up to 2 % and leaves an opaque alpha at 251. The centre takes the rounding, so the weights
// add up to one exactly and a flat colour stays as it was.
vips::VImage GaussianMask(double sigma) {
  const double peak = 1.0 / (sigma * std::sqrt(2.0 * M_PI));
  const int shift = static_cast<int>(std::ceil(std::log2(peak) + 1.0));
  const double unit = std::ldexp(1.0, 7 - shift);
  auto weight = [&](int x) {
    return std::round(std::exp(-x * x / (2 * sigma * sigma)) * peak * unit);
  };
  int radius = 0;
  while (weight(radius + 1) >= 1) ++radius;
  std::vector<double> mask(static_cast<size_t>(2 * radius + 1));
  double sum = 0;
  for (int x = -radius; x <= radius; ++x) sum += mask[static_cast<size_t>(x + radius)] = weight(x);
  mask[static_cast<size_t>(radius)] += unit - sum;
  vips::VImage m =
      vips::VImage::new_matrix(2 * radius + 1, 1, mask.data(), static_cast<int>(mask.size()));
  m.set("scale", unit);
  m.set("offset", 0.0);
  return m;
}

}  // namespace

Raster Engine::GaussianBlur(const Raster& picture, bool opaque, double sigma) try {
  const vips::VImage mask = GaussianMask(sigma);
  if (opaque) {
    // In 8 bits on all cores; the picture's edges are extended, so no dark fringe appears. The
    // weights add up to one, so an opaque picture stays opaque: only its colour is blurred.
    return ToOpaqueRaster(WrapColour(picture).convsep(
        mask, vips::VImage::option()->set("precision", VIPS_PRECISION_INTEGER)));
  }
  // Colours weighted by their alpha, so a transparent neighbour lends no colour.
  return ToRaster(
      To8Bit(Wrap(picture)
                 .premultiply()
                 .convsep(mask, vips::VImage::option()->set("precision", VIPS_PRECISION_FLOAT))
                 .unpremultiply()));
} catch (const vips::VError& e) {
  Fail(e);
}

namespace {

// The scaled picture put in place on the canvas, in the same pass.
vips::VImage Place(const vips::VImage& scaled, const engine::Placement& to,
                   std::vector<double> background) {
  const int w = scaled.width(), h = scaled.height();
  if (to.x == 0 && to.y == 0 && to.width == w && to.height == h) return scaled;
  if (to.x <= 0 && to.y <= 0 && to.width - to.x <= w && to.height - to.y <= h)
    return scaled.extract_area(-to.x, -to.y, to.width, to.height);
  return scaled.embed(
      to.x, to.y, to.width, to.height,
      vips::VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", background));
}

bool Covers(const engine::Placement& to) {
  return to.x <= 0 && to.y <= 0 && to.x + to.scaleW >= to.width && to.y + to.scaleH >= to.height;
}

}  // namespace

Raster Engine::Resample(const Raster& src, bool opaque, const engine::Placement& to) try {
  const Pixel b = to.background;
  if (opaque && (b.a == 255 || Covers(to))) {
    // Opaque on opaque: the colour alone goes through the engine.
    return ToOpaqueRaster(Place(Scale(WrapColour(src), true, to.scaleW, to.scaleH), to,
                                {double(b.r), double(b.g), double(b.b)}));
  }
  return ToRaster(Place(Scale(Wrap(src), opaque, to.scaleW, to.scaleH), to,
                        {double(b.r), double(b.g), double(b.b), double(b.a)}));
} catch (const vips::VError& e) {
  Fail(e);
}

bool Engine::ShrinksByBlocks(int width, int height, int scaleW, int scaleH) {
  return ReducesByBlocks(width, height, scaleW, scaleH);
}

Channel Engine::Resample(const Channel& src, const engine::Placement& to) try {
  return ToChannel(Place(Scale(Wrap(src), true, to.scaleW, to.scaleH), to, {0.0}));
} catch (const vips::VError& e) {
  Fail(e);
}

// The host's own errors (TooLarge, Unsupported, its runtime errors) pass as they are.
void Fail(const vips::VError& error) {
  throw engine::Failure(error.what());
}

}  // namespace host::engine_module

namespace host {

namespace {
const engine::ProgramFunctions* gProgram = nullptr;
}  // namespace

// The pictures the module makes and lets go take the program's memory.
void* AllocatePixels(std::size_t bytes) {
  return gProgram->allocatePixels(bytes);
}

void FreePixels(void* p, std::size_t bytes) noexcept {
  gProgram->freePixels(p, bytes);
}

}  // namespace host

VXM_MODULE_ENTRY(platform::ModuleCall* call) {
  if (!platform::OfThisBuild(call)) return nullptr;
  host::gProgram = static_cast<const host::engine::ProgramFunctions*>(call->program);
  static host::engine_module::Engine engine;
  return static_cast<host::engine::Module*>(&engine);
}
