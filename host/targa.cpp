// Targa: uncompressed true colour, 24 bits, or 32 bits with 8 alpha bits declared.
#include <cmath>

#include "host/byte_io.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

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
  out.Zeros(3 + 4 + 4 + 4 + 4 + 4 + 4);
  out.U8(alpha ? 3 : 0);
  out.U32(static_cast<uint32_t>(extension));
  out.U32(0);
  out.Raw(std::string_view("TRUEVISION-XFILE.\0", 18));
  return std::move(out.bytes());
}

}  // namespace host
