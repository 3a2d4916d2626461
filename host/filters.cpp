#include "host/filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/engine.h"

namespace host {

void GaussianBlur(Raster& picture, double pixels) {
  if (picture.empty() || !(pixels > 0)) return;
  picture = engine::Get().GaussianBlur(picture, engine::Opaque(picture), pixels);
}

void Deinterlace(Raster& picture, bool keepEven) {
  const int w = picture.width(), h = picture.height();
  if (h < 2) return;
  for (int y = keepEven ? 1 : 0; y < h; y += 2) {
    const bool hasAbove = y > 0, hasBelow = y + 1 < h;
    Pixel* out = picture.row(y);
    if (!hasAbove || !hasBelow) {
      // An edge line has one neighbour of the kept field: it repeats that line.
      std::copy_n(picture.row(hasAbove ? y - 1 : y + 1), w, out);
      continue;
    }
    const Pixel* a = picture.row(y - 1);
    const Pixel* b = picture.row(y + 1);
    for (int x = 0; x < w; ++x) {
      // Straight alpha: colours are weighted by their alpha, so a transparent neighbour
      // lends no colour.
      const unsigned wa = a[x].a, wb = b[x].a, sum = wa + wb;
      Pixel p;
      p.a = static_cast<uint8_t>((sum + 1) / 2);
      if (sum == 0) {
        p.r = static_cast<uint8_t>((a[x].r + b[x].r + 1) / 2);
        p.g = static_cast<uint8_t>((a[x].g + b[x].g + 1) / 2);
        p.b = static_cast<uint8_t>((a[x].b + b[x].b + 1) / 2);
      } else {
        p.r = static_cast<uint8_t>((a[x].r * wa + b[x].r * wb + sum / 2) / sum);
        p.g = static_cast<uint8_t>((a[x].g * wa + b[x].g * wb + sum / 2) / sum);
        p.b = static_cast<uint8_t>((a[x].b * wa + b[x].b * wb + sum / 2) / sum);
      }
      out[x] = p;
    }
  }
}

namespace {

constexpr double kSetupIre = 7.5;
constexpr double kSpanIre = 92.5;  // black at 7.5 IRE to white at 100 IRE

struct Yuv {
  double y, u, v;  // gamma-encoded luma, and the colour-difference signals
};

Yuv ToYuv(double r, double g, double b) {
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  return {y, 0.492111 * (b - y), 0.877283 * (r - y)};
}

void Excursion(double r, double g, double b, double* low, double* high) {
  const Yuv c = ToYuv(r, g, b);
  const double luma = kSetupIre + kSpanIre * c.y;
  const double chroma = kSpanIre * std::sqrt(c.u * c.u + c.v * c.v);
  *low = luma - chroma;
  *high = luma + chroma;
}

uint8_t To8(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

}  // namespace

void NtscExcursion(Pixel p, double* low, double* high) {
  Excursion(p.r / 255.0, p.g / 255.0, p.b / 255.0, low, high);
}

bool IsNtscLegal(Pixel p) {
  double low, high;
  NtscExcursion(p, &low, &high);
  return low >= kNtscMinIre && high <= kNtscMaxIre;
}

void MakeNtscSafe(Raster& picture) {
  for (Pixel& p : picture.pixels()) {
    double low, high;
    NtscExcursion(p, &low, &high);
    if (low >= kNtscMinIre && high <= kNtscMaxIre) continue;
    const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
    const double y = ToYuv(r, g, b).y;
    const double luma = kSetupIre + kSpanIre * y;
    const double chroma = (high - low) / 2;
    // The largest share of the chroma that both limits allow; luma alone (grey) is always legal.
    double s = std::min((kNtscMaxIre - luma) / chroma, (luma - kNtscMinIre) / chroma);
    s = std::clamp(s, 0.0, 1.0);
    Pixel q = p;
    for (;; s = std::max(0.0, s - 1.0 / 512)) {
      q.r = To8(y + s * (r - y));
      q.g = To8(y + s * (g - y));
      q.b = To8(y + s * (b - y));
      // Rounding to 8 bits may step just outside again; a little less chroma then.
      if (s == 0.0 || IsNtscLegal(q)) break;
    }
    p = q;
  }
}

Raster LetterBoxBars(int width, int height, double pixelAspect) {
  if (width <= 0 || height <= 0 || pixelAspect <= 0) return Raster();
  const long pictureLines = std::lround(width * pixelAspect * 9.0 / 16.0);
  if (pictureLines >= height) return Raster();
  const int bars = height - static_cast<int>(pictureLines);
  const int top = bars / 2, bottom = bars - top;
  Raster out(width, height);
  const Pixel black{0, 0, 0, 255};
  for (int y = 0; y < top; ++y) std::fill_n(out.row(y), width, black);
  for (int y = height - bottom; y < height; ++y) std::fill_n(out.row(y), width, black);
  return out;
}

Channel MergedAlpha(const Document& doc) {
  // The composite's alpha, made as Composite makes it, without the colours.
  Channel out(doc.width, doc.height);
  bool first = true;
  for (const Layer& layer : doc.layers) {
    if (!layer.visible) continue;
    if (first && DrawsAsItIs(doc, layer)) {
      const Pixels& px = layer.pixels.pixels();
      for (size_t i = 0; i < px.size(); ++i) out.values()[i] = px[i].a;
    } else {
      BlendAlphaOver(out, layer.pixels, layer.opacity);
    }
    first = false;
  }
  return out;
}

}  // namespace host
