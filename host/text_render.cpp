/*
 * Hands a drawable text style to the engine and keeps the raster it returns as the layer's pixels.
 */
#include "host/text_render.h"

#include "host/engine.h"

namespace host {

void RenderTextLayer(Layer& layer, int width, int height) {
  const TextStyle* style = layer.text ? &*layer.text : nullptr;
  // The form !(size > 0) also turns away a NaN size.
  if (!style || width <= 0 || height <= 0 || style->text.empty() || !(style->size > 0)) {
    layer.pixels = Raster(width, height);
    return;
  }
  layer.pixels = engine::Get().RenderText(*style, width, height);
}

}  // namespace host
