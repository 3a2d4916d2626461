// Mac pictures, version 2, one direct-pixel image of 32-bit pixels. The image library's PICT
// writer drops the alpha channel, so the host writes these itself: three components for 24
// bits, four (alpha first) for 32 bits, packed per row component by component.
#include <cmath>
#include <vector>

#include "host/byte_io.h"
#include "host/writers.h"
#include "platform/errors.h"

namespace host {

namespace {

void Rect(ByteWriter& out, int w, int h) {
  out.I16(0);  // top
  out.I16(0);  // left
  out.I16(h);  // bottom
  out.I16(w);  // right
}

}  // namespace

std::string EncodePict(const FlatPicture& picture) {
  const Raster& px = picture.pixels;
  const int w = px.width(), h = px.height();
  // A pixmap's row length must fit in 14 bits.
  if (w <= 0 || h <= 0 || w > 4095 || h > 32767)
    throw platform::RuntimeError("A PICT file cannot hold a picture of this size.");
  const bool alpha = picture.withAlpha;
  const int components = alpha ? 4 : 3;
  const unsigned rowBytes = static_cast<unsigned>(w) * 4;
  const auto res = static_cast<uint32_t>(std::lround(picture.resolution * 65536.0));

  ByteWriter out(true);
  out.Reserve(600 + static_cast<size_t>(w) * h * components + static_cast<size_t>(h) * 2);
  out.Zeros(512);  // the file header that Mac programs skip
  const size_t start = out.size();
  out.U16(0);  // picture size, patched below
  Rect(out, w, h);
  out.U16(0x0011);  // version
  out.U16(0x02FF);
  out.U16(0x0C00);  // extended version 2 header
  out.I16(-2);
  out.U16(0);
  out.U32(res);
  out.U32(res);
  Rect(out, w, h);
  out.U32(0);
  out.U16(0x001E);  // default highlight
  out.U16(0x0001);  // clip region: the frame
  out.U16(10);
  Rect(out, w, h);

  out.U16(0x009A);  // DirectBitsRect
  out.U32(0x000000FF);
  out.U16(0x8000 | rowBytes);
  Rect(out, w, h);
  out.U16(0);  // pixmap version
  out.U16(4);  // packing: component by component, PackBits
  out.U32(0);
  out.U32(res);
  out.U32(res);
  out.U16(16);  // direct RGB
  out.U16(32);  // bits per pixel
  out.U16(static_cast<unsigned>(components));
  out.U16(8);  // bits per component
  out.U32(0);
  out.U32(0);
  out.U32(0);
  Rect(out, w, h);  // source
  Rect(out, w, h);  // destination
  out.U16(0);       // srcCopy

  std::vector<uint8_t> planes(static_cast<size_t>(w) * components);
  std::string packed;
  for (int y = 0; y < h; ++y) {
    const Pixel* row = px.row(y);
    if (rowBytes < 8) {
      // Rows this short are stored unpacked, a whole pixel at a time.
      for (int x = 0; x < w; ++x) {
        out.U8(alpha ? row[x].a : 0);
        out.U8(row[x].r);
        out.U8(row[x].g);
        out.U8(row[x].b);
      }
      continue;
    }
    uint8_t* p = planes.data();
    if (alpha)
      for (int x = 0; x < w; ++x) *p++ = row[x].a;
    for (int x = 0; x < w; ++x) *p++ = row[x].r;
    for (int x = 0; x < w; ++x) *p++ = row[x].g;
    for (int x = 0; x < w; ++x) *p++ = row[x].b;
    packed.clear();
    PackBits(planes.data(), planes.size(), packed);
    if (rowBytes > 250)
      out.U16(static_cast<unsigned>(packed.size()));
    else
      out.U8(static_cast<unsigned>(packed.size()));
    out.Raw(packed);
  }
  out.PadTo(2);     // opcodes start on even bytes
  out.U16(0x00FF);  // end of picture
  // The size field keeps only the low 16 bits, as version 2 pictures do.
  out.PatchU16(start, static_cast<unsigned>((out.size() - start) & 0xFFFF));
  return std::move(out.bytes());
}

}  // namespace host
