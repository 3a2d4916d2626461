#include <cstdint>

#include "app/app.h"
#include "app/canvas_table.h"
#include "app/vxm_module.h"

namespace {

// An opacity of 0 would hide the grid, and one below 0 or above 100 is not a percentage.
void FixOpacity(int32_t& opacity) {
  if (opacity <= 0 || opacity > 100) opacity = 100;
}

// An all-black colour is taken as never set: it becomes red.
void FixColour(int32_t& r, int32_t g, int32_t b) {
  if (r == 0 && g == 0 && b == 0) r = 255;
}

}  // namespace

namespace VXMModule {

void FixOpacityValues() {
  App& app = TheApp();
  FixOpacity(app.boxopacity);
  FixOpacity(app.gridopacity);
  FixColour(app.gridr, app.gridg, app.gridb);
  FixColour(app.boxr, app.boxg, app.boxb);
}

GridSettings CurrentGridSettings() {
  const App& a = TheApp();
  return {a.bugbool, a.bugx, a.bugy,       a.bugw,  a.bugh,  a.bugtype, a.boxr,
          a.boxg,    a.boxb, a.boxopacity, a.gridr, a.gridg, a.gridb,   a.gridopacity};
}

bool BugGridInBounds(const std::string& formatText) {
  const App& app = TheApp();
  if (app.bugbool != 1) return true;
  const Canvas canvas = CanvasForFormat(formatText);
  // In 64 bits: settings near the 32-bit limit must not wrap round into the canvas.
  const int64_t right = int64_t{app.bugx} + app.bugw;
  const int64_t bottom = int64_t{app.bugy} + app.bugh;
  if (canvas.width < right) return false;
  return bottom <= canvas.height;
}

}  // namespace VXMModule
