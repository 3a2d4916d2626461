#pragma once
#include "host/document.h"

namespace host {

// Renders a text layer's pixels again from its style (font, size, colour, position) at the
// given document size. Other layers are left as they are.
void RenderTextLayer(Layer& layer, int width, int height);

}  // namespace host
