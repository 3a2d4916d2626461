#pragma once
// What an image file holds, as another program reads it (ImageMagick, which also lists the
// layers of a PSD and of a layered TIFF): for the acceptance harness, which logs the files the
// host writes.
#include <optional>
#include <string>
#include <vector>

namespace harness {

struct ImageFileInfo {
  std::string type;  // "Targa", "TIFF", "layered TIFF", "PICT", "PSD", "BMP", "PNG", "JPEG"
  int width = 0, height = 0;
  int channels = 0;                 // 3, or 4 with alpha (a PSD: its colour and alpha channels)
  std::vector<std::string> layers;  // layer names of a layered file, bottom first
};

// Nothing when the file is missing or no picture the host knows. Never throws.
std::optional<ImageFileInfo> InspectImageFile(const std::string& path);

// What ImageMagick reads of a file (harness/readback/, the module vexmoor-readback): its size,
// alpha and layers' names, with the coder given ("TGA:") or found from the file.
using InspectFunction = bool (*)(const std::string& path, const std::string& coder,
                                 ImageFileInfo* info);

}  // namespace harness
