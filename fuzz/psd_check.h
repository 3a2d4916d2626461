#pragma once
// The check behind the PSD reader's fuzz target, shared with the test that replays its seeds.
// Empty when the reader handled the bytes soundly, else what went wrong.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/writers.h"

inline std::string CheckPsdReader(std::string_view bytes) {
  bool damaged = false;
  const std::optional<host::Document> doc = host::DecodePsd(bytes, &damaged);
  if (!doc) return {};
  if (damaged) return "a document read from a damaged file";
  const int w = doc->width, h = doc->height;
  if (w <= 0 || h <= 0 || w > 30000 || h > 30000) return "the document's size is out of range";
  if (doc->layers.empty()) return "a document without layers";
  if (doc->activeLayer < 0 || doc->activeLayer >= static_cast<int>(doc->layers.size()))
    return "the active layer is not a layer";
  // Every layer and the alpha channel fit the document exactly.
  uint64_t pixels = 0;
  for (const host::Layer& layer : doc->layers) {
    if (layer.pixels.width() != w || layer.pixels.height() != h ||
        layer.pixels.pixels().size() != static_cast<size_t>(w) * h)
      return "a layer does not fit the document";
    if (layer.text && !std::isfinite(layer.text->size)) return "a text size is not a number";
    pixels += layer.pixels.pixels().size();
  }
  if (doc->alpha && (doc->alpha->width() != w || doc->alpha->height() != h ||
                     doc->alpha->values().size() != static_cast<size_t>(w) * h))
    return "the alpha channel does not fit the document";
  // What was made stays in proportion to the file: the layers a file's bytes can describe
  // (or a small allowance), and the flattened picture it must hold.
  const uint64_t allowed =
      std::max<uint64_t>(1ull << 26, 64 * bytes.size()) + static_cast<uint64_t>(w) * h;
  if (pixels > allowed) return "the layers take far more memory than the file describes";
  if (pixels > host::kMaxDocumentPixels) return "the layers are beyond the host's limit";
  // What was read is written again whole and reads back the same.
  const std::string again = host::EncodePsd(*doc, host::PsdOptions{doc->alpha.has_value(), true});
  const std::optional<host::Document> back = host::DecodePsd(again);
  if (!back) return "a written document does not read back";
  if (back->layers.size() != doc->layers.size()) return "the layers do not read back";
  for (size_t i = 0; i < doc->layers.size(); ++i) {
    const host::Layer &a = doc->layers[i], &b = back->layers[i];
    if (a.pixels.pixels() != b.pixels.pixels() || a.visible != b.visible || a.opacity != b.opacity)
      return "a layer's pixels do not read back";
    // The host's text block comes back as it was read.
    if (a.text.has_value() != b.text.has_value() ||
        (a.text && (a.text->text != b.text->text || a.text->font != b.text->font ||
                    a.text->size != b.text->size || a.text->color != b.text->color ||
                    a.text->x != b.text->x || a.text->y != b.text->y)))
      return "a text layer does not read back";
  }
  if (back->alpha.has_value() != doc->alpha.has_value() ||
      (doc->alpha && back->alpha->values() != doc->alpha->values()))
    return "the alpha channel does not read back";
  if (back->guides != doc->guides) return "the guides do not read back";
  return {};
}
