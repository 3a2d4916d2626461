#pragma once
// Writing a document as a file of a given type at a given frame: the common road of the save
// scripts, the close-and-save scripts and the host's own "Save As".
#include <string>

#include "host/document.h"
#include "host/frames.h"

namespace host {

enum class FileType { Targa, Tiff, LayeredTiff, Pict, Psd, Bmp, Png, Jpeg };

const char* FileTypeName(FileType type);
// The type an extension names (jpg/jpeg, png, tif/tiff, tga, bmp, psd, pct/pict); false for
// any other.
bool FileTypeForPath(const std::string& path, FileType* type);

// The bytes of the file: the visible layers flattened (and, for layered TIFF and PSD, the
// layers too) at the geometry's frame, with the alpha channel when withAlpha and the type can
// hold one. Guides are never written.
std::string EncodeAs(const Document& doc, FileType type, bool withAlpha, const FrameGeometry& g);

}  // namespace host
