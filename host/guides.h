#pragma once
#include <vector>

#include "host/document.h"
#include "platform/script_runtime.h"

namespace host {

// The fourteen integers every grid script takes, in their order.
struct GridSettings {
  int bugbool = 0, bugx = 0, bugy = 0, bugw = 0, bugh = 0, bugtype = 0;
  int boxr = 0, boxg = 0, boxb = 0, boxopacity = 100;
  int gridr = 0, gridg = 0, gridb = 0, gridopacity = 100;

  static GridSettings FromRun(const platform::ScriptRun& run);
};

// An opacity as it is drawn: anything outside 0 to 100 counts as 100.
int DrawnOpacity(int percent);

// The picture area the safe grid is measured on: the whole canvas, or for `area43` the
// centred area that shows 4:3 at the document's pixel aspect.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};
Area SafeGridArea(int width, int height, double pixelAspect, bool area43);

// The safe-area grid (action safe 90 %, title safe 80 %, a centre cross; the 4:3 area's own
// outline for `area43`) and, when `bugbool` is 1, the bug rectangle as a grid, a box or both.
std::vector<Guide> GridGuides(int width, int height, double pixelAspect, bool area43,
                              const GridSettings& s);

// Draws guides over a picture as the host's view shows them. Runs of guides of the same colour
// and opacity are drawn as one shape, so crossing lines do not darken where they meet.
void DrawGuides(Raster& picture, const std::vector<Guide>& guides);

}  // namespace host
