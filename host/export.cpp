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

// The flattened picture at the frame: the composite resampled as one picture (its colour
// weighted by its transparency) and the alpha channel apart, so every type written at one
// frame holds the same picture.
FlatPicture FlatAtFrame(const Document& doc, bool withAlpha, const FrameGeometry& g) {
  if (g.Identity(doc.width, doc.height)) return Flatten(doc, withAlpha);
  std::optional<Channel> alpha;
  if (withAlpha && doc.alpha) alpha = ReframeChannel(*doc.alpha, g);
  FlatPicture flat =
      FlatFromComposite(Reframe(Composite(doc), g), alpha ? &*alpha : nullptr, withAlpha);
  flat.resolution = doc.resolution;
  flat.pixelAspect = g.pixelAspect;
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
      // The flattened picture beside the layers is the one the flat types hold.
      const FlatPicture flat = FlatAtFrame(doc, withAlpha, g);
      if (type == FileType::Psd) return EncodePsd(out, PsdOptions{withAlpha, false}, &flat);
      return EncodeTiff(flat, &out.layers);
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
      return EncodePng(FlatAtFrame(doc, withAlpha, g));
    case FileType::Jpeg:
      // A photo at its own size is written from its layer: opaque, it is its own flattening.
      if (const Raster* only = OnlyVisiblePixels(doc);
          only && only->KnownOpaque() && g.Identity(doc.width, doc.height))
        return EncodeOpaqueJpeg(*only, doc.resolution);
      return EncodeJpeg(FlatAtFrame(doc, false, g));
  }
  return {};
}

}  // namespace host
