#pragma once
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/raster.h"

namespace host {

struct DecodedImage {
  Raster pixels;
  double resolution = 72.0;
};

// Reads the first picture of an image file (JPEG, PNG, TIFF, WebP, GIF, HEIF, Targa, BMP, PSD,
// PICT and the other types the engine reads) as 8-bit RGBA. Never throws; on failure gives
// nothing and says why in the host's words (a picture beyond the host's limit is refused from
// its header, before any raster is made).
std::optional<DecodedImage> ReadImageFile(const std::string& path, std::string* error = nullptr);
// The same for a photo the JPEG library decodes straight into the raster, on the caller's
// thread alone; nothing for any other file, or one that this way cannot read (ReadImageFile
// then reads it and judges it). Never throws. `admit` as engine::DecodeStraight's.
std::optional<DecodedImage> ReadPhotoStraight(const std::string& path,
                                              const std::function<bool(size_t)>& admit = {});

// Whether the file begins as a JPEG does: its start of image, then a marker.
inline bool StartsAsJpeg(const std::string& path) {
  char head[3] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, 3) && std::string_view(head, 3) == "\xFF\xD8\xFF";
}

// The extension of a path's file name, lower case, without the dot ("" when there is none).
inline std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return ext;
}

}  // namespace host
