#pragma once
#include "host/document.h"

namespace host {

// The picture the host's window shows of a document: its visible layers merged, scaled down
// (proportions kept) to at most maxWidth x maxHeight pixels, so that a large photo costs the
// view a screen's worth of memory rather than a copy of itself.
Raster Preview(const Document& doc, int maxWidth, int maxHeight);

}  // namespace host
