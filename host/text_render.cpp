#include "host/text_render.h"

namespace host {

// Placeholder until text rendering exists: a text layer shows nothing.
void RenderTextLayer(Layer& layer, int width, int height) { layer.pixels = Raster(width, height); }

}  // namespace host
