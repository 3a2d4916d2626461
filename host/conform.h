#pragma once
#include "host/document.h"
#include "host/guides.h"

namespace host {

// Where a picture of `width` x `height` pixels at `sourceAspect` lands when it is fitted,
// whole and with its displayed proportions, inside `area` of pixels at `targetAspect`, centred.
Area FitInside(int width, int height, double sourceAspect, const Area& area, double targetAspect);

// The picture resampled to the placement's size and put there on a canvas of the given size;
// the rest of the canvas is `fill`.
Raster PlaceRaster(const Raster& src, int width, int height, const Area& placement, Pixel fill);

// Brings a document to a new canvas and pixel aspect, keeping the picture's displayed
// proportions: every layer is fitted inside the canvas and centred, text layers are set again
// at the new size, and the alpha channel follows. The area the picture leaves free is
// transparent on every layer but an opaque bottom layer, where it is `background`. The
// document's own pixel aspect is ignored in favour of `sourceAspect` (a still's frame knows
// better than the file it came in). Guides are dropped: they belong to the old canvas.
void ConformDocument(Document& doc, int width, int height, double pixelAspect, double sourceAspect,
                     Pixel background);

}  // namespace host
