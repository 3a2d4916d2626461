#pragma once
// The host's image file writers. Each encodes a picture into the bytes of one file; SaveFile
// puts them on the disk whole or not at all.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/document.h"
#include "host/raster.h"

namespace host {

// A flattened picture ready to be written: colour in r, g, b; when `withAlpha` the alpha
// channel (straight, not premultiplied) in a, otherwise a is ignored.
struct FlatPicture {
  Raster pixels;
  bool withAlpha = false;
  double resolution = 72.0;  // pixels per inch
  double pixelAspect = 1.0;  // width over height of one pixel
};

std::string EncodeTarga(const FlatPicture& picture);
std::string EncodeBmp(const FlatPicture& picture);
// A TIFF of the picture; with layers (the document's, at the picture's size) it is a layered
// TIFF that keeps them in the image editors' layer block beside the flattened picture.
std::string EncodeTiff(const FlatPicture& picture, const std::vector<Layer>* layers = nullptr);
std::string EncodePict(const FlatPicture& picture);
// PNG and JPEG through the engine (JPEG never carries alpha).
std::string EncodePng(const FlatPicture& picture);
std::string EncodeJpeg(const FlatPicture& picture);
// An opaque picture as a JPEG, as it is, at its resolution in pixels per inch.
std::string EncodeOpaqueJpeg(const Raster& picture, double resolution);

// What a PSD holds besides the layers.
struct PsdOptions {
  bool alphaChannel = false;  // the document's alpha channel (opaque when it has none)
  bool hostBlocks = false;    // text layers and guides, for the host's own documents
};
// `flat` is the flattened picture stored after the layers; without it the document's own.
std::string EncodePsd(const Document& doc, const PsdOptions& options,
                      const FlatPicture* flat = nullptr);
// Reads a PSD with its layers (8-bit RGB); nothing when the file is not one the host can take
// apart, and then the caller reads it flattened, unless `damaged` says that the file is a PSD
// whose structure is broken (or that asks for far more memory than its bytes describe). Every
// layer and the alpha channel of a document read have the document's size. A document whose
// layers would take more pixels than the host holds is refused before any raster is made, and
// `oversize` (when given) says how large it is. Never throws.
std::optional<Document> DecodePsd(std::string_view bytes, bool* damaged = nullptr,
                                  Oversize* oversize = nullptr);

class ByteWriter;
// The layer block of a layered TIFF and of a PSD: layer count, records and channel data.
void EncodeLayerInfo(ByteWriter& out, const std::vector<Layer>& layers, bool hostBlocks);

// Writes the bytes to path through a temporary file in the same folder, renamed into place.
// Raises platform::RuntimeError with a plain message when the file cannot be written; nothing
// is left behind then.
void SaveFile(const std::string& path, const std::string& bytes);

// The visible layers flattened. Without alpha, over white. With alpha, straight: the colour of
// the layers themselves where the document is not opaque (white where nothing is drawn), and
// the document's alpha channel (opaque when it has none) in a.
FlatPicture Flatten(const Document& doc, bool withAlpha);
// The same from a composite (straight alpha) and an alpha channel of its size, or none.
FlatPicture FlatFromComposite(Raster composite, const Channel* alpha, bool withAlpha);

}  // namespace host
