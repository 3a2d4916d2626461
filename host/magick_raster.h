#pragma once
// Conversions between the host's raster and Magick++ images. Only host code includes this.
#include <Magick++.h>

#include "host/raster.h"

namespace host {

void EnsureMagick();
Magick::Image ToMagick(const Raster& raster);
Raster FromMagick(const Magick::Image& image);

}  // namespace host
