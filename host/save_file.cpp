#include "host/byte_io.h"
#include "host/engine.h"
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

FlatPicture FlatFromComposite(Raster composite, const Channel* alpha, bool withAlpha) {
  FlatPicture out;
  out.pixels = std::move(composite);
  out.withAlpha = withAlpha;
  const bool haveAlpha = withAlpha && alpha && alpha->width() == out.pixels.width() &&
                         alpha->height() == out.pixels.height();
  const std::vector<uint8_t>* values = haveAlpha ? &alpha->values() : nullptr;
  Pixels& px = out.pixels.pixels();
  for (size_t i = 0; i < px.size(); ++i) {
    Pixel& p = px[i];
    if (withAlpha) {
      // Straight alpha: a half-covered pixel keeps its own colour, or keyers draw a fringe of
      // whatever it was flattened over. Where nothing is drawn the colour is white, as the
      // flattened picture shows it.
      if (p.a == 0) p = Pixel{255, 255, 255, 0};
    } else if (p.a != 255) {
      // Over white, as the image editor flattens a picture with transparent parts.
      const unsigned a = p.a, rest = 255u * (255u - a);
      p.r = static_cast<uint8_t>((p.r * a + rest + 127) / 255);
      p.g = static_cast<uint8_t>((p.g * a + rest + 127) / 255);
      p.b = static_cast<uint8_t>((p.b * a + rest + 127) / 255);
    }
    p.a = values ? (*values)[i] : 255;
  }
  return out;
}

FlatPicture Flatten(const Document& doc, bool withAlpha) {
  FlatPicture out = FlatFromComposite(Composite(doc), doc.alpha ? &*doc.alpha : nullptr, withAlpha);
  out.resolution = doc.resolution;
  out.pixelAspect = doc.pixelAspect;
  return out;
}

std::string EncodePng(const FlatPicture& picture) {
  return engine::Get().EncodePng(picture.pixels, picture.withAlpha, picture.resolution);
}

std::string EncodeJpeg(const FlatPicture& picture) {
  return engine::Get().EncodeJpeg(picture.pixels, picture.resolution);
}

std::string EncodeTiff(const FlatPicture& picture, const std::vector<Layer>* layers) {
  ByteWriter block;
  if (layers) {
    // Big-endian file, so the block is in the same byte order as a PSD's layer section.
    block.Raw(std::string_view("Adobe Photoshop Document Data Block", 36));  // with its zero
    block.Raw("8BIMLayr");
    const size_t lengthAt = block.size();
    block.U32(0);
    EncodeLayerInfo(block, *layers, false);
    block.PadTo(4);
    block.PatchU32(lengthAt, static_cast<uint32_t>(block.size() - lengthAt - 4));
  }
  const std::string& data = block.bytes();
  return engine::Get().EncodeTiff(picture.pixels, picture.withAlpha, picture.resolution,
                                  std::string_view(data.data(), data.size()));
}

std::string EncodeOpaqueJpeg(const Raster& picture, double resolution) {
  return engine::Get().EncodeJpeg(picture, resolution);
}

}  // namespace host
