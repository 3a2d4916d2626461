/*
 * Turns grid settings into a list of coloured rectangles and paints such lists into a picture's
 * pixels. GridGuides combines the settings read by GridSettings::FromRun with the area from
 * SafeGridArea and returns guides in drawing order. Rectangles may lie partly or wholly outside
 * the canvas and are clipped only when drawn. DrawGuides marks a run of guides in a mask of one
 * byte per pixel, then blends the marked pixels in a single pass.
 */
#include "host/guides.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/image_host.h"

namespace host {

namespace {

// Out-of-range colour settings saturate: 300 gives 255 and -5 gives 0, where the cast alone would
// turn 300 into 44.
uint8_t Component(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

Guide Outline(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, int opacity) {
  return Guide{false, x, y, w, h, r, g, b, opacity};
}

Guide Box(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, int opacity) {
  return Guide{true, x, y, w, h, r, g, b, opacity};
}

// The rectangle inset by `fraction` of the area on every side (0.05 for 90 % of it).
Guide Inset(const Area& a, double fraction, uint8_t r, uint8_t g, uint8_t b, int opacity) {
  // The inset is rounded once per axis and taken off both sides, so the result stays centred: 1000
  // x 500 at 0.05 gives dx 50, dy 25 and a 900 x 450 outline.
  const int dx = static_cast<int>(std::lround(a.w * fraction));
  const int dy = static_cast<int>(std::lround(a.h * fraction));
  return Outline(a.x + dx, a.y + dy, a.w - 2 * dx, a.h - 2 * dy, r, g, b, opacity);
}

void Mark(std::vector<uint8_t>& mask, int width, int height, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y)
    std::fill(mask.begin() + static_cast<long>(y) * width + x0,
              mask.begin() + static_cast<long>(y) * width + std::max(x0, x1), 1);
}

void MarkGuide(std::vector<uint8_t>& mask, int width, int height, const Guide& g) {
  if (g.w <= 0 || g.h <= 0) return;
  // 64-bit edges: a rectangle far outside the canvas must not wrap around.
  const long long right = static_cast<long long>(g.x) + g.w;
  const long long bottom = static_cast<long long>(g.y) + g.h;
  // Edges keep one step beyond the canvas, so an outline's side that lies outside stays outside.
  // At width 100 a left edge of -500 becomes -1 and its line marks nothing; clamped to 0 it would
  // show along the border.
  auto clip = [](long long v, int limit) {
    return static_cast<int>(std::clamp<long long>(v, -1, limit + 1));
  };
  const int x0 = clip(g.x, width), y0 = clip(g.y, height);
  const int x1 = clip(right, width), y1 = clip(bottom, height);
  if (g.filled) {
    Mark(mask, width, height, x0, y0, x1, y1);
    return;
  }
  Mark(mask, width, height, x0, y0, x1, y0 + 1);  // top
  Mark(mask, width, height, x0, y1 - 1, x1, y1);  // bottom
  Mark(mask, width, height, x0, y0, x0 + 1, y1);  // left
  Mark(mask, width, height, x1 - 1, y0, x1, y1);  // right
}

void BlendPixel(Pixel& d, uint8_t r, uint8_t g, uint8_t b, unsigned sa) {
  if (sa == 0) return;
  if (sa == 255) {
    d = Pixel{r, g, b, 255};
    return;
  }
  // Source-over for colours not premultiplied by alpha, with both weights scaled by 255. White at
  // sa 128 over opaque black gives dw 32385 and oa255 65025, so each colour becomes 128 and alpha
  // stays 255. The early return for sa 0 also keeps oa255 from being zero.
  const unsigned dw = d.a * (255 - sa);
  const unsigned oa255 = sa * 255 + dw;
  auto mix = [&](uint8_t sc, uint8_t dc) {
    return static_cast<uint8_t>((sc * sa * 255u + dc * dw + oa255 / 2) / oa255);
  };
  d.r = mix(r, d.r);
  d.g = mix(g, d.g);
  d.b = mix(b, d.b);
  d.a = static_cast<uint8_t>((oa255 + 127) / 255);
}

}  // namespace

GridSettings GridSettings::FromRun(const platform::ScriptRun& run) {
  GridSettings s;
  // The table's order is the argument order: argument 5 fills bugtype and argument 9 boxopacity.
  int* fields[] = {&s.bugbool, &s.bugx,  &s.bugy,  &s.bugw,       &s.bugh,
                   &s.bugtype, &s.boxr,  &s.boxg,  &s.boxb,       &s.boxopacity,
                   &s.gridr,   &s.gridg, &s.gridb, &s.gridopacity};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = ArgInt(run, i, *fields[i]);
  return s;
}

int DrawnOpacity(int percent) {
  return percent < 0 || percent > 100 ? 100 : percent;
}

// For `area43` a 1920 x 1080 canvas with square pixels gives w 1440 and x 240. A canvas narrower
// than 4:3 keeps its full width. pixelAspect must be above zero, as it is a divisor.
Area SafeGridArea(int width, int height, double pixelAspect, bool area43) {
  if (!area43) return Area{0, 0, width, height};
  // 4:3 as displayed: height * 4/3 display units, divided by the display width of one pixel.
  const int w = std::min(width, static_cast<int>(std::lround(height * 4.0 / 3.0 / pixelAspect)));
  return Area{(width - w) / 2, 0, w, height};
}

std::vector<Guide> GridGuides(int width, int height, double pixelAspect, bool area43,
                              const GridSettings& s) {
  std::vector<Guide> out;
  const uint8_t gr = Component(s.gridr), gg = Component(s.gridg), gb = Component(s.gridb);
  const int gridOpacity = DrawnOpacity(s.gridopacity);
  const bool bug = s.bugbool == 1 && s.bugw > 0 && s.bugh > 0;
  // The box goes first so that the grid lines stay visible on top of it.
  if (bug && (s.bugtype == 1 || s.bugtype == 2))
    out.push_back(Box(s.bugx, s.bugy, s.bugw, s.bugh, Component(s.boxr), Component(s.boxg),
                      Component(s.boxb), DrawnOpacity(s.boxopacity)));

  const Area a = SafeGridArea(width, height, pixelAspect, area43);
  if (area43) out.push_back(Outline(a.x, a.y, a.w, a.h, gr, gg, gb, gridOpacity));
  out.push_back(Inset(a, 0.05, gr, gg, gb, gridOpacity));  // action safe
  out.push_back(Inset(a, 0.10, gr, gg, gb, gridOpacity));  // title safe
  // Centre cross, a tenth of the picture's height across, square as displayed.
  const int cx = a.x + a.w / 2, cy = a.y + a.h / 2;
  // At least one pixel per arm, so the cross shows on tiny pictures too. The length 2 * arm + 1
  // leaves equal arms around the centre pixel.
  const int armY = std::max(1, static_cast<int>(std::lround(a.h * 0.05)));
  const int armX = std::max(1, static_cast<int>(std::lround(armY / pixelAspect)));
  out.push_back(Box(cx - armX, cy, 2 * armX + 1, 1, gr, gg, gb, gridOpacity));
  out.push_back(Box(cx, cy - armY, 1, 2 * armY + 1, gr, gg, gb, gridOpacity));

  // The bug grid: the rectangle's outline and its two centre lines, to place a bug by.
  if (bug && (s.bugtype == 0 || s.bugtype == 2)) {
    out.push_back(Outline(s.bugx, s.bugy, s.bugw, s.bugh, gr, gg, gb, gridOpacity));
    auto middle = [](int from, int size) {
      return static_cast<int>(std::min<long long>(from + static_cast<long long>(size) / 2,
                                                  std::numeric_limits<int>::max()));
    };
    out.push_back(Box(s.bugx, middle(s.bugy, s.bugh), s.bugw, 1, gr, gg, gb, gridOpacity));
    out.push_back(Box(middle(s.bugx, s.bugw), s.bugy, 1, s.bugh, gr, gg, gb, gridOpacity));
  }
  return out;
}

void DrawGuides(Raster& picture, const std::vector<Guide>& guides) {
  const int width = picture.width(), height = picture.height();
  if (picture.empty()) return;
  std::vector<uint8_t> mask;
  size_t i = 0;
  // Each pass takes the longest run from i with one colour and opacity. Guide i matches itself, so
  // j always moves past i and the loop ends.
  while (i < guides.size()) {
    const Guide& first = guides[i];
    mask.assign(static_cast<size_t>(width) * height, 0);
    size_t j = i;
    for (; j < guides.size(); ++j) {
      const Guide& g = guides[j];
      if (g.r != first.r || g.g != first.g || g.b != first.b || g.opacity != first.opacity) break;
      MarkGuide(mask, width, height, g);
    }
    // Percent to 0..255, rounded: 50 gives 128.
    const unsigned alpha = static_cast<unsigned>(DrawnOpacity(first.opacity) * 255 + 50) / 100;
    Pixel* p = picture.pixels().data();
    for (size_t k = 0; k < mask.size(); ++k)
      if (mask[k]) BlendPixel(p[k], first.r, first.g, first.b, alpha);
    i = j;
  }
}

}  // namespace host
