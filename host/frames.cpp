#include "host/frames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "host/engine.h"
#include "host/pixel_aspect.h"
#include "platform/text.h"

namespace host {

namespace {

struct Frame {
  int w, h;
  double aspect43, aspect169;  // the frame's pixel aspect for 4:3 and 16:9 pictures
};

Frame FrameOf(SizeFamily f) {
  switch (f) {
    case SizeFamily::D1:
      return {720, 486, aspect::kNtsc, aspect::kNtscWide};
    case SizeFamily::DV:
      return {720, 480, aspect::kNtsc, aspect::kNtscWide};
    case SizeFamily::PAL:
      return {720, 576, aspect::kPal, aspect::kPalWide};
    case SizeFamily::HD1:
      return {960, 720, aspect::kDvcproHd, aspect::kDvcproHd};
    case SizeFamily::HD2:
      return {1440, 1080, aspect::kDvcproHd, aspect::kDvcproHd};
    case SizeFamily::SP:
      break;
  }
  return {0, 0, 1.0, 1.0};
}

// The accepted document sizes of each family. A square 4:3 or 16:9 picture is squashed or
// stretched to the frame's pixel aspect; NTSC DV has six lines fewer than the 486 that a 4:3
// picture takes at 720 wide, and loses four at the top and two at the bottom. A non-square
// document of the frame's own size is already there.
struct Row {
  SizeFamily family;
  int w, h;
  bool square;
  int scaleW, scaleH, cropTop, cropBottom;
  double aspect;  // of the result; 0 keeps the document's own
};

constexpr Row kRows[] = {
    {SizeFamily::D1, 720, 540, true, 720, 486, 0, 0, aspect::kNtsc},
    {SizeFamily::D1, 648, 486, true, 720, 486, 0, 0, aspect::kNtsc},
    {SizeFamily::D1, 720, 486, false, 720, 486, 0, 0, 0},
    {SizeFamily::D1, 864, 486, true, 720, 486, 0, 0, aspect::kNtscWide},
    {SizeFamily::DV, 720, 540, true, 720, 486, 4, 2, aspect::kNtsc},
    {SizeFamily::DV, 720, 480, false, 720, 480, 0, 0, 0},
    {SizeFamily::DV, 648, 486, true, 720, 486, 4, 2, aspect::kNtsc},
    {SizeFamily::DV, 720, 534, true, 720, 480, 0, 0, aspect::kNtsc},
    {SizeFamily::DV, 864, 480, true, 720, 480, 0, 0, aspect::kNtscWide},
    {SizeFamily::PAL, 768, 576, true, 720, 576, 0, 0, aspect::kPal},
    {SizeFamily::PAL, 720, 576, false, 720, 576, 0, 0, 0},
    {SizeFamily::PAL, 1024, 576, true, 720, 576, 0, 0, aspect::kPalWide},
    {SizeFamily::HD1, 1280, 720, true, 960, 720, 0, 0, aspect::kDvcproHd},
    {SizeFamily::HD1, 960, 720, false, 960, 720, 0, 0, 0},
    {SizeFamily::HD2, 1920, 1080, true, 1440, 1080, 0, 0, aspect::kDvcproHd},
    {SizeFamily::HD2, 1440, 1080, false, 1440, 1080, 0, 0, 0},
};

int ParseHeight(const std::string& text, int fallback) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(v > 0) || v > 1e6)
    return fallback;
  return static_cast<int>(std::lround(v));
}

// Any other document (the program sends none): the frame is filled keeping the displayed
// proportions, at the frame's 4:3 or 16:9 pixel aspect, whichever is nearer, and what is over
// is cut evenly from both sides.
FrameGeometry Fill(const Frame& f, const Document& doc) {
  FrameGeometry g;
  const double shown = doc.width * (doc.pixelAspect > 0 ? doc.pixelAspect : 1.0) / doc.height;
  double best = f.aspect43;
  for (double a : {f.aspect43, f.aspect169})
    if (std::abs(std::log(f.w * a / f.h / shown)) < std::abs(std::log(f.w * best / f.h / shown)))
      best = a;
  g.pixelAspect = best;
  const double lines = f.w * best / shown;  // at the frame's width
  if (lines >= f.h) {
    g.scaleW = f.w;
    g.scaleH = std::max(f.h, static_cast<int>(std::lround(lines)));
  } else {
    g.scaleH = f.h;
    g.scaleW = std::max(f.w, static_cast<int>(std::lround(f.h * shown / best)));
  }
  g.cropTop = (g.scaleH - f.h) / 2;
  g.cropBottom = g.scaleH - f.h - g.cropTop;
  g.cropLeft = (g.scaleW - f.w) / 2;
  g.cropRight = g.scaleW - f.w - g.cropLeft;
  return g;
}

}  // namespace

FrameGeometry GeometryFor(SizeFamily family, const Document& doc, const std::string& aspectText,
                          const std::string& heightText) {
  FrameGeometry g;
  if (family == SizeFamily::SP || doc.width <= 0 || doc.height <= 0) {
    g.scaleW = doc.width;
    g.scaleH = doc.height;
    g.pixelAspect = doc.pixelAspect;
    return g;
  }
  const std::string aspect =
      aspectText.empty() ? platform::FormatFixed(doc.pixelAspect, 1) : aspectText;
  const bool square = platform::StrEq(aspect, "1.0");
  // NTSC DV tells its sources apart by the height it is given.
  const int height = family == SizeFamily::DV ? ParseHeight(heightText, doc.height) : doc.height;
  for (const Row& r : kRows) {
    if (r.family != family || r.w != doc.width || r.h != height || r.square != square) continue;
    g.scaleW = r.scaleW;
    g.scaleH = r.scaleH;
    g.cropTop = r.cropTop;
    g.cropBottom = r.cropBottom;
    g.pixelAspect = r.aspect > 0 ? r.aspect : doc.pixelAspect;
    return g;
  }
  return Fill(FrameOf(family), doc);
}

namespace {

// The geometry's scale, cut to its frame.
engine::Placement Framed(const FrameGeometry& g) {
  return engine::Placement{g.scaleW, g.scaleH, -g.cropLeft, -g.cropTop, g.width(), g.height()};
}

}  // namespace

Raster Reframe(const Raster& src, const FrameGeometry& g) {
  if (g.Identity(src.width(), src.height())) return src;
  if (g.width() <= 0 || g.height() <= 0) return Raster();
  // A plain colour (a white background, an empty layer) needs no resampling.
  if (src.empty() || std::all_of(src.pixels().begin(), src.pixels().end(),
                                 [&](const Pixel& p) { return p == src.pixels()[0]; }))
    return Raster(g.width(), g.height(), src.empty() ? Pixel{} : src.pixels()[0]);
  return engine::Get().Resample(src, engine::Opaque(src), Framed(g));
}

Channel ReframeChannel(const Channel& channel, const FrameGeometry& g) {
  if (g.Identity(channel.width(), channel.height())) return channel;
  if (g.width() <= 0 || g.height() <= 0) return Channel();
  if (channel.width() <= 0 || channel.height() <= 0) return Channel(g.width(), g.height());
  // Resampled like the colour, as one grey band.
  return engine::Get().Resample(channel, Framed(g));
}

Document ReframeDocument(const Document& doc, const FrameGeometry& g) {
  Document out;
  out.width = g.width();
  out.height = g.height();
  out.resolution = doc.resolution;
  out.mode = doc.mode;
  out.name = doc.name;
  out.path = doc.path;
  out.pixelAspect = g.pixelAspect;
  out.activeLayer = doc.activeLayer;
  for (const Layer& l : doc.layers) {
    Layer copy;
    copy.name = l.name;
    copy.visible = l.visible;
    copy.opacity = l.opacity;
    copy.layerSet = l.layerSet;
    copy.pixels = Reframe(l.pixels, g);
    out.layers.push_back(std::move(copy));
  }
  if (doc.alpha) out.alpha = ReframeChannel(*doc.alpha, g);
  return out;
}

}  // namespace host
