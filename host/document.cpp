/*
 * Flattens a document's visible layers into one raster, with DrawsAsItIs as the shared test for
 * skipping the blend when a single layer already is the picture.
 */
#include "host/document.h"

namespace host {

Layer* Document::ActiveLayer() {
  if (layers.empty()) return nullptr;
  // An index out of range is stored back as the top layer: 5 with three layers becomes 2.
  if (activeLayer < 0 || activeLayer >= static_cast<int>(layers.size()))
    activeLayer = static_cast<int>(layers.size()) - 1;
  return &layers[static_cast<size_t>(activeLayer)];
}

bool DrawsAsItIs(const Document& doc, const Layer& layer) {
  return layer.opacity == 255 && layer.pixels.width() == doc.width &&
         layer.pixels.height() == doc.height;
}

Raster Composite(const Document& doc) {
  Raster out;
  bool first = true;
  for (const Layer& layer : doc.layers) {
    if (!layer.visible) continue;
    // Only the lowest visible layer may be copied whole; a later copy would discard what is
    // already drawn.
    if (first && DrawsAsItIs(doc, layer)) {
      out = layer.pixels;
    } else {
      if (first) out = Raster(doc.width, doc.height);
      BlendOver(out, layer.pixels, layer.opacity);
    }
    first = false;
  }
  if (first) out = Raster(doc.width, doc.height);
  return out;
}

const Raster* OnlyVisiblePixels(const Document& doc) {
  const Layer* only = nullptr;
  int visible = 0;
  for (const Layer& l : doc.layers)
    if (l.visible) {
      ++visible;
      only = &l;
    }
  // The count is tested first, so `only` is not null when dereferenced.
  return visible == 1 && DrawsAsItIs(doc, *only) ? &only->pixels : nullptr;
}

// The result refers into `doc` or `storage`, so both must outlive it.
const Raster& VisiblePicture(const Document& doc, Raster& storage) {
  if (const Raster* only = OnlyVisiblePixels(doc)) return *only;
  storage = Composite(doc);
  return storage;
}

Document MakeDocument(int width, int height, double pixelAspect) {
  Document d;
  d.width = width;
  d.height = height;
  d.pixelAspect = pixelAspect;
  Layer bg;
  bg.name = "Background";
  bg.pixels = Raster(width, height, Pixel{255, 255, 255, 255});
  d.layers.push_back(std::move(bg));
  d.activeLayer = 0;
  return d;
}

}  // namespace host
