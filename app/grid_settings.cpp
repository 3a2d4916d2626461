#include <cstdint>

#include "app/app.h"
#include "app/canvas_table.h"
#include "app/vxm_module.h"
#include "platform/text.h"

namespace {

struct CanvasRow {
  const char* text;
  Canvas canvas;
};

// In lookup order.
constexpr CanvasRow kCanvases[] = {
    {"720 x 540 NTSC D1/DV", {720, 540}},     {"648 x 486 NTSC D1", {648, 486}},
    {"864 x 480 NTSC DV Wide", {864, 480}},   {"768 x 576 PAL D1/DV", {768, 576}},
    {"1024 x 576 PAL Wide", {1024, 576}},     {"1280 x 720 HDTV 720P", {1280, 720}},
    {"1920 x 1080 HDTV 1080i", {1920, 1080}}, {"720 x 480 NTSC DV", {720, 480}},
    {"720 x 480 NTSC DV Wide", {720, 480}},   {"720 x 486 NTSC D1", {720, 486}},
    {"720 x 576 PAL D1/DV", {720, 576}},      {"720 x 576 PAL D1/DV Wide", {720, 576}},
    {"960 x 720 DVCPRO HD 720p", {960, 720}}, {"1440 x 1080 DVCPRO HD 1080i", {1440, 1080}},
};

// An opacity of 0 would hide the grid and one above 100 is not a percentage.
void FixOpacity(int32_t& opacity) {
  if (opacity == 0 || opacity > 100) opacity = 100;
}

// An all-black colour is taken as never set: it becomes red.
void FixColour(int32_t& r, int32_t g, int32_t b) {
  if (r == 0 && g == 0 && b == 0) r = 255;
}

}  // namespace

Canvas CanvasForFormat(std::string_view formatText) {
  for (const CanvasRow& row : kCanvases) {
    if (platform::StrEq(row.text, formatText)) return row.canvas;
  }
  return {};
}

namespace VXMModule {

void FixOpacityValues() {
  App& app = TheApp();
  FixOpacity(app.boxopacity);
  FixOpacity(app.gridopacity);
  FixColour(app.gridr, app.gridg, app.gridb);
  FixColour(app.boxr, app.boxg, app.boxb);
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
