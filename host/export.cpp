#include "host/export.h"

#include <optional>

#include "host/codec.h"
#include "host/writers.h"

namespace host {

const char* FileTypeName(FileType type) {
  switch (type) {
    case FileType::Targa:
      return "Targa";
    case FileType::Tiff:
      return "TIFF";
    case FileType::LayeredTiff:
      return "Layered TIFF";
    case FileType::Pict:
      return "PICT";
    case FileType::Psd:
      return "PSD";
    case FileType::Bmp:
      return "BMP";
    case FileType::Png:
      return "PNG";
    case FileType::Jpeg:
      return "JPEG";
  }
  return "";
}

bool FileTypeForPath(const std::string& path, FileType* type) {
  const std::string ext = LowerExtension(path);
  static const struct {
    const char* ext;
    FileType type;
  } kTypes[] = {{"jpg", FileType::Jpeg}, {"jpeg", FileType::Jpeg}, {"png", FileType::Png},
                {"tif", FileType::Tiff}, {"tiff", FileType::Tiff}, {"tga", FileType::Targa},
                {"bmp", FileType::Bmp},  {"psd", FileType::Psd},   {"pct", FileType::Pict},
                {"pict", FileType::Pict}};
  for (const auto& t : kTypes)
    if (ext == t.ext) {
      *type = t.type;
      return true;
    }
  return false;
}

namespace {

// The flattened picture at the frame. Colour and alpha are resampled apart: the colour keeps
// its value under a transparent alpha, so a 32-bit file shows the same colour as a 24-bit one.
FlatPicture FlatAtFrame(const Document& doc, bool withAlpha, const FrameGeometry& g) {
  FlatPicture flat = Flatten(doc, withAlpha);
  if (g.Identity(flat.pixels.width(), flat.pixels.height())) return flat;
  Raster colour = flat.pixels;
  for (Pixel& p : colour.pixels()) p.a = 255;
  Raster framed = Reframe(colour, g);
  if (withAlpha) {
    Raster grey = flat.pixels;
    for (Pixel& p : grey.pixels()) p = Pixel{p.a, p.a, p.a, 255};
    const Raster alpha = Reframe(grey, g);
    for (size_t i = 0; i < framed.pixels().size(); ++i) framed.pixels()[i].a = alpha.pixels()[i].r;
  }
  flat.pixels = std::move(framed);
  return flat;
}

}  // namespace

std::string EncodeAs(const Document& doc, FileType type, bool withAlpha, const FrameGeometry& g) {
  switch (type) {
    case FileType::Psd:
    case FileType::LayeredTiff: {
      // At the document's own size the layers are written as they are, without a copy.
      std::optional<Document> framed;
      if (!g.Identity(doc.width, doc.height)) framed = ReframeDocument(doc, g);
      const Document& out = framed ? *framed : doc;
      if (type == FileType::Psd) return EncodePsd(out, PsdOptions{withAlpha, false});
      return EncodeTiff(Flatten(out, withAlpha), &out.layers);
    }
    case FileType::Targa:
      return EncodeTarga(FlatAtFrame(doc, withAlpha, g));
    case FileType::Tiff:
      return EncodeTiff(FlatAtFrame(doc, withAlpha, g));
    case FileType::Pict:
      return EncodePict(FlatAtFrame(doc, withAlpha, g));
    case FileType::Bmp:
      return EncodeBmp(FlatAtFrame(doc, withAlpha, g));
    case FileType::Png:
      return EncodeWithMagick(FlatAtFrame(doc, withAlpha, g), "PNG");
    case FileType::Jpeg:
      return EncodeWithMagick(FlatAtFrame(doc, false, g), "JPEG");
  }
  return {};
}

}  // namespace host
