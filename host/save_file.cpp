#include "host/magick_raster.h"
#include "host/writers.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace host {

void SaveFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) throw platform::RuntimeError("No file name was given for the save.");
  if (path.back() == '/') throw platform::RuntimeError("\"" + path + "\" is a folder, not a file.");
  std::string error;
  if (!platform::WriteFileReplacing(path, bytes, &error)) throw platform::RuntimeError(error);
}

FlatPicture Flatten(const Document& doc, bool withAlpha) {
  FlatPicture out;
  out.pixels = Composite(doc);
  out.withAlpha = withAlpha;
  out.resolution = doc.resolution;
  const bool haveAlpha = withAlpha && doc.alpha && doc.alpha->width() == doc.width &&
                         doc.alpha->height() == doc.height;
  std::vector<Pixel>& px = out.pixels.pixels();
  const std::vector<uint8_t>* alpha = haveAlpha ? &doc.alpha->values() : nullptr;
  for (size_t i = 0; i < px.size(); ++i) {
    Pixel& p = px[i];
    // Over white, as the image editor flattens a picture with transparent parts.
    if (p.a != 255) {
      const unsigned a = p.a, rest = 255u * (255u - a);
      p.r = static_cast<uint8_t>((p.r * a + rest + 127) / 255);
      p.g = static_cast<uint8_t>((p.g * a + rest + 127) / 255);
      p.b = static_cast<uint8_t>((p.b * a + rest + 127) / 255);
    }
    p.a = alpha ? (*alpha)[i] : 255;
  }
  return out;
}

std::string EncodeWithMagick(const FlatPicture& picture, const std::string& coder) {
  Magick::Image img = ToMagick(picture.pixels);
  const bool alpha = picture.withAlpha && coder != "JPEG";
  if (!alpha) img.matte(false);
  img.magick(coder);
  img.depth(8);
  if (coder == "JPEG") img.quality(95);
  // RGB or RGBA as asked, even when the alpha is opaque throughout.
  if (coder == "PNG") img.defineValue("png", "color-type", alpha ? "6" : "2");
  img.resolutionUnits(Magick::PixelsPerInchResolution);
  img.density(Magick::Geometry(static_cast<size_t>(picture.resolution + 0.5),
                               static_cast<size_t>(picture.resolution + 0.5)));
  Magick::Blob blob;
  img.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

}  // namespace host
