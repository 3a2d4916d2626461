#pragma once
#include "host/raster.h"

namespace host {

// The picture scaled to exactly width x height (Lanczos; transparency weighted, so no dark
// fringes appear at transparent edges).
Raster Resample(const Raster& src, int width, int height);

}  // namespace host
