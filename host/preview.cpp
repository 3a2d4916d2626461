/*
 * Merges a document's visible layers and has the engine shrink the result to fit a given box,
 * never enlarging it.
 */
#include "host/preview.h"

#include <algorithm>
#include <cmath>

#include "host/engine.h"

namespace host {

Raster Preview(const Document& doc, int maxWidth, int maxHeight) {
  if (doc.width <= 0 || doc.height <= 0) return Raster();
  Raster composite;
  const Raster& picture = VisiblePicture(doc, composite);
  const double scale = std::min({1.0, static_cast<double>(maxWidth) / doc.width,
                                 static_cast<double>(maxHeight) / doc.height});
  // Only the local composite may be moved out; any other raster belongs elsewhere, so it is
  // copied.
  if (scale >= 1.0) return &picture == &composite ? std::move(composite) : picture;
  // At least one pixel a side: 10000 x 3 fitted into 1000 x 1000 scales by 0.1, and the height of
  // 0.3 would round to 0.
  const int w = std::max(1, static_cast<int>(std::lround(doc.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(doc.height * scale)));
  return engine::Get().Resample(picture, engine::Opaque(picture),
                                engine::Placement{w, h, 0, 0, w, h});
}

}  // namespace host
