// TIFF, RGB or RGBA, through libtiff into memory. A layered TIFF keeps the layers beside the
// flattened picture in the image editors' document data tag (37724).
#include <tiffio.h>

#include <string_view>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/engine/engine.h"
#include "platform/errors.h"

namespace host::engine_module {

namespace {

// A growing byte buffer that libtiff writes into as if it were a file.
struct MemoryFile {
  std::string data;
  // May lie past the end of `data` after a seek: a read there gives nothing, and a write grows the
  // string and fills the gap with zeros.
  uint64_t pos = 0;
};

// Gives a short count near the end: with 10 bytes held and pos at 8, a request for 4 copies 2. The
// end test comes first because the unsigned subtraction would wrap if pos were past the end.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  if (m->pos >= m->data.size()) return 0;
  const tmsize_t n = std::min<tmsize_t>(size, static_cast<tmsize_t>(m->data.size() - m->pos));
  std::memcpy(buf, m->data.data() + m->pos, static_cast<size_t>(n));
  m->pos += static_cast<uint64_t>(n);
  return n;
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  const uint64_t end = m->pos + static_cast<uint64_t>(size);
  // Grows only when the write passes the end, so libtiff can seek back and patch offsets without
  // cutting off what follows. With 100 bytes held, 8 bytes written at 96 make it 104.
  if (end > m->data.size()) m->data.resize(end);
  std::memcpy(m->data.data() + m->pos, buf, static_cast<size_t>(size));
  m->pos = end;
  return size;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
  // The sum is unsigned, so a negative offset from the current place or the end wraps round to the
  // right position.
  m->pos = base + off;
  return m->pos;
}

int MemClose(thandle_t) {
  return 0;
}
toff_t MemSize(thandle_t h) {
  return static_cast<MemoryFile*>(h)->data.size();
}
// Zero tells libtiff that the file cannot be mapped, so it goes through MemRead.
int MemMap(thandle_t, void**, toff_t*) {
  return 0;
}
void MemUnmap(thandle_t, void*, toff_t) {}

// A nonzero result marks the message as handled, which keeps libtiff from passing it to its global
// handlers. EncodeTiff learns of failures from return values.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

std::string Engine::EncodeTiff(const Raster& px, bool alpha, double resolution,
                               std::string_view block) {
  const int w = px.width(), h = px.height();
  if (w <= 0 || h <= 0) throw platform::RuntimeError("A TIFF file cannot hold an empty picture.");
  const int spp = alpha ? 4 : 3;

  MemoryFile file;
  file.data.reserve(static_cast<size_t>(w) * h * spp + block.size() + 4096);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
  TIFF* tif = TIFFClientOpenExt("picture", "wb", &file, MemRead, MemWrite, MemSeek, MemClose,
                                MemSize, MemMap, MemUnmap, options);
  // The open has taken its own copy of the handlers, and freeing before the null test covers both
  // outcomes.
  TIFFOpenOptionsFree(options);
  if (!tif) throw platform::RuntimeError("The TIFF file could not be made.");

  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};  // straight alpha
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(resolution));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(resolution));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "Vexmoor PRO");
  // Aims at strips of up to 64 KB: 720 RGBA pixels take 2880 bytes, giving 22 rows. A row over
  // 65536 bytes would divide to 0, so one row is the least.
  const uint32_t rowsPerStrip = std::max<uint32_t>(1, 65536u / static_cast<uint32_t>(w * spp));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  if (!block.empty())
    TIFFSetField(tif, TIFFTAG_IMAGESOURCEDATA, static_cast<uint32_t>(block.size()), block.data());

  bool ok = true;
  std::vector<uint8_t> row(static_cast<size_t>(w) * spp);
  for (int y = 0; y < h && ok; ++y) {
    const Pixel* p = px.row(y);
    uint8_t* o = row.data();
    for (int x = 0; x < w; ++x) {
      *o++ = p[x].r;
      *o++ = p[x].g;
      *o++ = p[x].b;
      if (alpha) *o++ = p[x].a;
    }
    ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // The flush stands before `&&` so that it runs even after a failed row; its result is needed
  // because TIFFClose returns nothing.
  ok = TIFFFlush(tif) == 1 && ok;
  // Closing may still write through the callbacks, so it comes before the bytes are moved out, and
  // before the throw so that the handle is released.
  TIFFClose(tif);
  if (!ok) throw platform::RuntimeError("The TIFF file could not be made.");
  return std::move(file.data);
}

}  // namespace host::engine_module
