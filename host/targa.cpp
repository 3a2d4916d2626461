// Targa: uncompressed true colour, 24 bits, or 32 bits with 8 alpha bits declared.
#include <cmath>

#include <utility>

#include "host/byte_io.h"
#include "host/pixel_aspect.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

namespace {

// The pixel aspect as the extension area holds it: a ratio of two 16-bit numbers, 0/0 when
// unknown. The video frames' aspects are written as the video standards state them (NTSC
// 0.9 is 10/11), other aspects as the nearest fraction that fits.
std::pair<unsigned, unsigned> AspectRatio(double aspect) {
  static const struct {
    double value;
    unsigned num, den;
  } kVideo[] = {{aspect::kNtsc, 10, 11},     {aspect::kNtscWide, 40, 33}, {aspect::kPal, 59, 54},
                {aspect::kPalWide, 118, 81}, {aspect::kDvcproHd, 4, 3},   {aspect::kSquare, 1, 1}};
  for (const auto& v : kVideo)
    if (std::abs(aspect - v.value) < 1e-6) return {v.num, v.den};
  if (!std::isfinite(aspect) || aspect <= 0 || aspect > 65535) return {0, 0};
  // Continued fractions, stopped before a term would not fit.
  unsigned long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = aspect;
  for (int i = 0; i < 40; ++i) {
    const double whole = std::floor(x);
    const unsigned long long a = static_cast<unsigned long long>(whole);
    const unsigned long long p2 = a * p1 + p0, q2 = a * q1 + q0;
    if (p2 > 65535 || q2 > 65535) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (x - whole < 1e-9) break;
    x = 1.0 / (x - whole);
  }
  if (q1 == 0 || p1 == 0) return {0, 0};
  return {static_cast<unsigned>(p1), static_cast<unsigned>(q1)};
}

}  // namespace

std::string EncodeTarga(const FlatPicture& picture) {
  const Raster& px = picture.pixels;
  const int w = px.width(), h = px.height();
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
    throw platform::RuntimeError("A Targa file cannot hold a picture of this size.");
  const bool alpha = picture.withAlpha;
  const int bpp = alpha ? 4 : 3;
  ByteWriter out(false);
  out.Reserve(18 + static_cast<size_t>(w) * h * bpp + 495 + 26);
  out.U8(0);  // no image id
  out.U8(0);  // no colour map
  out.U8(2);  // uncompressed true colour
  out.Zeros(5);
  out.U16(0);  // origin
  out.U16(0);
  out.U16(static_cast<unsigned>(w));
  out.U16(static_cast<unsigned>(h));
  out.U8(alpha ? 32 : 24);
  // Alpha bits, and rows from the top: the origin bit is honoured by the editors, and readers
  // that ignore it take rows in stored order.
  out.U8((alpha ? 8 : 0) | 0x20);
  std::string& bytes = out.bytes();
  size_t at = bytes.size();
  bytes.resize(at + static_cast<size_t>(w) * h * bpp);
  for (int y = 0; y < h; ++y) {
    const Pixel* row = px.row(y);
    for (int x = 0; x < w; ++x) {
      bytes[at++] = static_cast<char>(row[x].b);
      bytes[at++] = static_cast<char>(row[x].g);
      bytes[at++] = static_cast<char>(row[x].r);
      if (alpha) bytes[at++] = static_cast<char>(row[x].a);
    }
  }
  // The version 2 extension says whether the alpha bits are meant to be used, so compositing
  // programs take them as straight alpha instead of guessing.
  const size_t extension = out.size();
  out.U16(495);
  out.Zeros(41 + 324 + 12 + 41 + 6);
  std::string software = "Vexmoor PRO";
  software.resize(41, '\0');
  out.Raw(software);
  out.Zeros(3 + 4);  // software version, key colour
  const auto [num, den] = AspectRatio(picture.pixelAspect);
  out.U16(num);
  out.U16(den);
  out.Zeros(4 + 4 + 4 + 4);  // gamma, colour correction, postage stamp, scan lines
  out.U8(alpha ? 3 : 0);
  out.U32(static_cast<uint32_t>(extension));
  out.U32(0);
  out.Raw(std::string_view("TRUEVISION-XFILE.\0", 18));
  return std::move(out.bytes());
}

}  // namespace host
