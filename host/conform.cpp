#include "host/conform.h"

#include <algorithm>
#include <cmath>

#include "host/resample.h"
#include "host/text_render.h"

namespace host {

Area FitInside(int width, int height, double sourceAspect, const Area& area, double targetAspect) {
  if (width <= 0 || height <= 0 || area.w <= 0 || area.h <= 0) return Area{area.x, area.y, 0, 0};
  if (!(sourceAspect > 0)) sourceAspect = 1.0;
  if (!(targetAspect > 0)) targetAspect = 1.0;
  // Scale in display units: the picture is width * sourceAspect wide as displayed, the area
  // area.w * targetAspect.
  const double shownWidth = width * sourceAspect;
  const double k =
      std::min(area.w * targetAspect / shownWidth, static_cast<double>(area.h) / height);
  int w = static_cast<int>(std::lround(shownWidth * k / targetAspect));
  int h = static_cast<int>(std::lround(height * k));
  w = std::clamp(w, 1, area.w);
  h = std::clamp(h, 1, area.h);
  return Area{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

Raster PlaceRaster(const Raster& src, int width, int height, const Area& placement, Pixel fill) {
  Raster out(width, height, fill);
  if (placement.w <= 0 || placement.h <= 0 || src.empty()) return out;
  const Raster scaled = Resample(src, placement.w, placement.h);
  for (int y = 0; y < scaled.height(); ++y) {
    const int ty = placement.y + y;
    if (ty < 0 || ty >= height) continue;
    for (int x = 0; x < scaled.width(); ++x) {
      const int tx = placement.x + x;
      if (tx >= 0 && tx < width) out.at(tx, ty) = scaled.at(x, y);
    }
  }
  return out;
}

namespace {

bool Opaque(const Raster& r) {
  return std::all_of(r.pixels().begin(), r.pixels().end(), [](Pixel p) { return p.a == 255; });
}

}  // namespace

void ConformDocument(Document& doc, int width, int height, double pixelAspect, double sourceAspect,
                     Pixel background) {
  const Area p =
      FitInside(doc.width, doc.height, sourceAspect, Area{0, 0, width, height}, pixelAspect);
  const double sx = doc.width > 0 ? static_cast<double>(p.w) / doc.width : 1.0;
  const double sy = doc.height > 0 ? static_cast<double>(p.h) / doc.height : 1.0;
  for (size_t i = 0; i < doc.layers.size(); ++i) {
    Layer& layer = doc.layers[i];
    if (layer.isText()) {
      // Text stays text: set again at the new size and place, so it stays sharp and editable.
      layer.text->x = p.x + static_cast<int>(std::lround(layer.text->x * sx));
      layer.text->y = p.y + static_cast<int>(std::lround(layer.text->y * sy));
      layer.text->size *= sy;
      RenderTextLayer(layer, width, height);
      continue;
    }
    const bool fillBackground = i == 0 && Opaque(layer.pixels);
    layer.pixels =
        PlaceRaster(layer.pixels, width, height, p, fillBackground ? background : Pixel{});
  }
  if (doc.alpha) {
    Raster grey(doc.alpha->width(), doc.alpha->height());
    for (size_t i = 0; i < grey.pixels().size(); ++i) {
      const uint8_t v = doc.alpha->values()[i];
      grey.pixels()[i] = Pixel{v, v, v, 255};
    }
    const Raster placed = PlaceRaster(grey, width, height, p, Pixel{0, 0, 0, 255});
    Channel alpha(width, height);
    for (size_t i = 0; i < alpha.values().size(); ++i) alpha.values()[i] = placed.pixels()[i].r;
    doc.alpha = std::move(alpha);
  }
  doc.width = width;
  doc.height = height;
  doc.pixelAspect = pixelAspect;
  doc.guides.clear();
}

}  // namespace host
