// Windows bitmaps: 24 bits, or 32 bits with an alpha mask in a version 4 header.
#include <cmath>

#include "host/byte_io.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

std::string EncodeBmp(const FlatPicture& picture) {
  const Raster& px = picture.pixels;
  const int w = px.width(), h = px.height();
  const bool alpha = picture.withAlpha;
  const size_t rowBytes =
      alpha ? static_cast<size_t>(w) * 4 : (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  const size_t imageBytes = rowBytes * static_cast<size_t>(h);
  const uint32_t infoSize = alpha ? 108 : 40;
  const size_t offset = 14 + infoSize;
  if (w <= 0 || h <= 0 || offset + imageBytes > 0xFFFFFFFFu)
    throw platform::RuntimeError("A BMP file cannot hold a picture of this size.");
  const auto ppm = static_cast<int32_t>(std::lround(picture.resolution / 0.0254));
  ByteWriter out(false);
  out.Reserve(offset + imageBytes);
  out.Raw("BM");
  out.U32(static_cast<uint32_t>(offset + imageBytes));
  out.U32(0);
  out.U32(static_cast<uint32_t>(offset));
  out.U32(infoSize);
  out.I32(w);
  out.I32(h);  // positive: bottom-up rows
  out.U16(1);
  out.U16(alpha ? 32 : 24);
  out.U32(alpha ? 3 : 0);  // bit fields for 32 bits, plain RGB for 24
  out.U32(static_cast<uint32_t>(imageBytes));
  out.I32(ppm);
  out.I32(ppm);
  out.U32(0);
  out.U32(0);
  if (alpha) {
    out.U32(0x00FF0000);  // red
    out.U32(0x0000FF00);  // green
    out.U32(0x000000FF);  // blue
    out.U32(0xFF000000);  // alpha
    out.U32(0x73524742);  // 'sRGB'
    out.Zeros(36 + 12);   // end points and gamma, unused with sRGB
  }
  std::string& bytes = out.bytes();
  const size_t start = bytes.size();
  bytes.resize(start + imageBytes, '\0');  // the row padding stays zero
  for (int y = h - 1; y >= 0; --y) {
    const Pixel* row = px.row(y);
    size_t at = start + static_cast<size_t>(h - 1 - y) * rowBytes;
    for (int x = 0; x < w; ++x) {
      bytes[at++] = static_cast<char>(row[x].b);
      bytes[at++] = static_cast<char>(row[x].g);
      bytes[at++] = static_cast<char>(row[x].r);
      if (alpha) bytes[at++] = static_cast<char>(row[x].a);
    }
  }
  return std::move(out.bytes());
}

}  // namespace host
