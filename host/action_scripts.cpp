// The document action scripts: filters, alpha channels, text into a text layer, a still from
// the clipboard, the separate alpha document and the Photo-Video frame.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "host/conform.h"
#include "host/engine.h"
#include "host/filters.h"
#include "host/image_host.h"
#include "host/photo_video.h"
#include "host/text_render.h"
#include "host/video_formats.h"
#include "platform/clipboard.h"
#include "platform/text.h"

namespace host {

namespace {

// The largest canvas side the host makes from a caller's numbers.
constexpr int kMaxSide = 30000;

// The layer a filter works on. A text layer turns into pixels first, as it would in the
// editor: a filtered text cannot be typed again.
Layer* FilterTarget(Document& doc) {
  Layer* layer = doc.ActiveLayer();
  if (layer) layer->text.reset();
  return layer;
}

// A whole number in the text, or `fallback` ("", "abc", "3.5" and " 3" are none).
int WholeNumber(const std::string& text, int fallback) {
  platform::ScriptRun probe;
  probe.args.push_back(platform::ScriptArg{false, 0, text});
  return ArgInt(probe, 0, fallback);
}

// The separate alpha documents made so far, with the document each came from, latest last.
struct SeparateAlpha {
  const Document* alphaDoc;
  std::string alphaName;
  const Document* source;
};
using SeparateAlphas = std::vector<SeparateAlpha>;

bool IsOpen(ImageHost& host, const Document* doc) {
  for (const auto& d : host.Documents())
    if (d.get() == doc) return true;
  return false;
}

std::string MakeSeparateAlpha(ImageHost& host, SeparateAlphas& made) {
  Document* src = host.Front();
  if (!src) return {};
  // No alpha channel reads as all opaque, as a 32-bit save would write it.
  const Channel alpha = src->alpha ? *src->alpha : Channel(src->width, src->height, 255);
  Document doc = MakeDocument(src->width, src->height, src->pixelAspect);
  doc.resolution = src->resolution;
  Raster& pixels = doc.layers[0].pixels;
  for (size_t i = 0; i < pixels.pixels().size() && i < alpha.values().size(); ++i) {
    const uint8_t v = alpha.values()[i];
    pixels.pixels()[i] = Pixel{v, v, v, 255};
  }
  const size_t dot = src->name.find_last_of('.');
  doc.name =
      (dot == std::string::npos || dot == 0 ? src->name : src->name.substr(0, dot)) + " alpha";
  const Document& added = host.Add(std::move(doc));
  made.push_back(SeparateAlpha{&added, added.name, src});
  return {};
}

std::string CloseSeparateAlpha(ImageHost& host, SeparateAlphas& made) {
  // Only a document that mksepalpha made is ever closed here, never the user's own.
  while (!made.empty()) {
    const SeparateAlpha last = made.back();
    made.pop_back();
    if (!IsOpen(host, last.alphaDoc) || last.alphaDoc->name != last.alphaName) continue;
    host.Close(last.alphaDoc);
    if (IsOpen(host, last.source)) host.BringToFront(last.source);
    break;
  }
  return {};
}

std::string SendTextToLayer(ImageHost& host, const platform::ScriptRun& run) {
  Document* doc = host.Front();
  if (!doc) return {};
  const std::string name = ArgText(run, 0);
  for (auto it = doc->layers.rbegin(); it != doc->layers.rend(); ++it) {
    if (!it->isText() || !it->layerSet.empty() || !platform::StrEq(it->name, name)) continue;
    it->text->text = ArgText(run, 1);
    RenderTextLayer(*it, doc->width, doc->height);
    doc->modified = true;
    break;
  }
  return {};
}

std::string PlaceStill(ImageHost& host, const platform::ScriptRun& run) {
  const int width = ArgInt(run, 0), height = ArgInt(run, 1);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  if (!FitsTheHost(width, height)) {
    host.Log("placestilinps: " + platform::FormatInt(width) + " x " + platform::FormatInt(height) +
             " pixels are more than the host holds");
    return {};
  }
  const platform::ClipboardImage picture = platform::ClipboardPicture();
  if (picture.empty()) {
    host.Log("placestilinps: the clipboard holds no picture");
    return {};
  }
  // Placed at its own size, centred: a video frame must keep its lines for de-interlacing.
  Raster placed(width, height);
  const int ox = (width - picture.width) / 2, oy = (height - picture.height) / 2;
  for (int y = std::max(0, oy); y < std::min(height, oy + picture.height); ++y)
    for (int x = std::max(0, ox); x < std::min(width, ox + picture.width); ++x) {
      const uint8_t* s =
          &picture.rgba[(static_cast<size_t>(y - oy) * picture.width + (x - ox)) * 4];
      placed.at(x, y) = Pixel{s[0], s[1], s[2], s[3]};
    }
  Document doc = MakeDocument(width, height);
  doc.layers[0].pixels.Fill(Pixel{0, 0, 0, 255});
  BlendOver(doc.layers[0].pixels, placed);
  doc.modified = true;  // a captured still exists nowhere else
  host.Add(std::move(doc));
  return {};
}

// The frames of the Photo-Video formats: the non-square video frame, and its square-pixel
// counterpart from the format list.
struct PhotoVideoFormat {
  const char* key;
  const char* nonSquare;
  const char* square;
};
const PhotoVideoFormat kPhotoVideoFormats[] = {
    {"D1", "720 x 486 NTSC D1", "648 x 486 NTSC D1"},
    {"DV", "720 x 480 NTSC DV", "720 x 540 NTSC D1/DV"},
    {"NTSC Wide", "720 x 480 NTSC DV Wide", "864 x 480 NTSC DV Wide"},
    {"PAL", "720 x 576 PAL D1/DV", "768 x 576 PAL D1/DV"},
    {"PAL Wide", "720 x 576 PAL D1/DV Wide", "1024 x 576 PAL Wide"},
    {"HD720", "960 x 720 DVCPRO HD 720p", "1280 x 720 HDTV 720P"},
    {"HD1080", "1440 x 1080 DVCPRO HD 1080i", "1920 x 1080 HDTV 1080i"},
};

std::string PhotoVideo(ImageHost& host, const platform::ScriptRun& run) {
  Document* doc = host.Front();
  if (!doc) return {};
  // A folder run's photo may have been converted ahead, with these very parameters.
  if (std::optional<VideoFrame> ahead = host.FrameAhead(run)) {
    ApplyVideoFrame(*doc, std::move(*ahead));
    return {};
  }
  std::optional<VideoFrame> frame = MakeVideoFrame(*doc, run);
  if (!frame) {
    host.Log("photovideo: no video frame for \"" + ArgText(run, 0) + "\", \"" + ArgText(run, 1) +
             "\"");
    return {};
  }
  ApplyVideoFrame(*doc, std::move(*frame));
  return {};
}

// Runs `action` on the front document; with none open the script does nothing.
template <typename Action>
ScriptHandler OnFront(Action action) {
  return [action](ImageHost& host, const platform::ScriptRun& run) -> std::string {
    if (Document* doc = host.Front()) {
      action(*doc, run);
      doc->modified = true;
    }
    return {};
  };
}

}  // namespace

namespace {

// What the photovideo script's parameters (format, pixel aspect, border, red, green, blue,
// alpha flag) make of any picture: the frame, and the area inside its border.
struct FramePlan {
  int W = 0, H = 0;
  double pixelAspect = 1.0;
  Pixel fill;
  bool withAlpha = false;
  Area area;
};

std::optional<FramePlan> PlanVideoFrame(const platform::ScriptRun& run) {
  const VideoFormat* format = nullptr;
  const std::string key = ArgText(run, 0), kind = ArgText(run, 1);
  for (const PhotoVideoFormat& f : kPhotoVideoFormats) {
    if (!platform::StrEq(f.key, key)) continue;
    if (platform::StrEq(kind, "non")) format = FindVideoFormat(f.nonSquare);
    if (platform::StrEq(kind, "square")) format = FindVideoFormat(f.square);
  }
  if (!format) return std::nullopt;
  FramePlan plan;
  plan.W = format->width;
  plan.H = format->height;
  plan.pixelAspect = format->pixelAspect;
  // The border is as wide at the sides as at the top when displayed; a frame always keeps at
  // least one pixel of picture.
  const int border = std::max(0, WholeNumber(ArgText(run, 2), 0));
  const int borderY = std::min(border, (plan.H - 1) / 2);
  const int borderX =
      std::min(static_cast<int>(std::min<double>(std::lround(border / plan.pixelAspect), plan.W)),
               (plan.W - 1) / 2);
  auto colour = [&](size_t i) {
    return static_cast<uint8_t>(std::clamp(WholeNumber(ArgText(run, i), 0), 0, 255));
  };
  plan.fill = Pixel{colour(3), colour(4), colour(5), 255};
  plan.withAlpha = ArgText(run, 6) == "1";
  plan.area = Area{borderX, borderY, plan.W - 2 * borderX, plan.H - 2 * borderY};
  return plan;
}

}  // namespace

bool FitsWithoutBlockShrink(const platform::ScriptRun& run, int width, int height) {
  const std::optional<FramePlan> plan = PlanVideoFrame(run);
  if (!plan) return true;
  const Area at = FitInside(width, height, 1.0, plan->area, plan->pixelAspect);
  return !engine::Get().ShrinksByBlocks(width, height, at.w, at.h);
}

std::optional<VideoFrame> MakeVideoFrame(const Document& doc, const platform::ScriptRun& run) {
  const std::optional<FramePlan> plan = PlanVideoFrame(run);
  if (!plan) return std::nullopt;
  const int W = plan->W, H = plan->H;
  const double pa = plan->pixelAspect;
  const Pixel fill = plan->fill;
  const bool withAlpha = plan->withAlpha;

  Raster composite;
  const Raster& picture = VisiblePicture(doc, composite);
  const Area at = FitInside(doc.width, doc.height, doc.pixelAspect, plan->area, pa);
  Raster frame;
  // The alpha channel is made only when it is asked for.
  Channel alpha(withAlpha ? W : 0, withAlpha ? H : 0);
  if (engine::Opaque(picture)) {
    // A photo: fitted straight onto the border colour; it covers its place wholly.
    frame = PlaceRaster(picture, W, H, at, fill);
    if (withAlpha)
      for (int y = at.y; y < at.y + at.h; ++y) std::fill_n(&alpha.at(at.x, y), at.w, 255);
  } else {
    const Raster placed = PlaceRaster(picture, W, H, at, Pixel{});
    if (withAlpha)
      for (size_t i = 0; i < alpha.values().size(); ++i) alpha.values()[i] = placed.pixels()[i].a;
    frame = Raster(W, H, fill);
    BlendOver(frame, placed);
  }

  VideoFrame out;
  out.width = W;
  out.height = H;
  out.pixelAspect = pa;
  out.pixels = std::move(frame);
  if (withAlpha) out.alpha = std::move(alpha);
  return out;
}

void ApplyVideoFrame(Document& doc, VideoFrame frame) {
  Layer background;
  background.name = "Background";
  background.pixels = std::move(frame.pixels);
  doc.layers.clear();
  doc.layers.push_back(std::move(background));
  doc.activeLayer = 0;
  doc.width = frame.width;
  doc.height = frame.height;
  doc.pixelAspect = frame.pixelAspect;
  doc.guides.clear();
  doc.modified = true;
  doc.alpha = std::move(frame.alpha);
}

void RegisterActionScripts(ImageHost& host) {
  host.Register(168, SendTextToLayer);
  host.Register(169, OnFront([](Document& doc, const platform::ScriptRun& run) {
                  const std::string amount = ArgText(run, 0);
                  if (amount.size() != 1 || amount[0] < '1' || amount[0] > '5') return;
                  if (Layer* layer = FilterTarget(doc))
                    GaussianBlur(layer->pixels, amount[0] - '0');
                }));
  host.Register(170, OnFront([](Document& doc, const platform::ScriptRun&) {
                  if (Layer* layer = FilterTarget(doc)) Deinterlace(layer->pixels, true);
                }));
  host.Register(171, OnFront([](Document& doc, const platform::ScriptRun&) {
                  if (Layer* layer = FilterTarget(doc)) Deinterlace(layer->pixels, false);
                }));
  host.Register(172, OnFront([](Document& doc, const platform::ScriptRun&) {
                  Raster bars = LetterBoxBars(doc.width, doc.height, doc.pixelAspect);
                  if (bars.empty()) return;
                  Layer layer;
                  layer.name = "Letter Box";
                  layer.pixels = std::move(bars);
                  // On top, over the picture; the picture's layer stays the one filters work on.
                  doc.layers.push_back(std::move(layer));
                }));
  host.Register(173, OnFront([](Document& doc, const platform::ScriptRun&) {
                  if (Layer* layer = FilterTarget(doc)) MakeNtscSafe(layer->pixels);
                }));
  host.Register(174, OnFront([](Document& doc, const platform::ScriptRun&) { doc.alpha.reset(); }));
  host.Register(175, OnFront([](Document& doc, const platform::ScriptRun&) {
                  doc.alpha = MergedAlpha(doc);
                }));
  host.Register(176, OnFront([](Document& doc, const platform::ScriptRun&) {
                  Channel alpha = MergedAlpha(doc);
                  for (uint8_t& v : alpha.values()) v = static_cast<uint8_t>(255 - v);
                  doc.alpha = std::move(alpha);
                }));
  host.Register(179, PlaceStill);
  auto separate = std::make_shared<SeparateAlphas>();
  host.Register(264, [separate](ImageHost& h, const platform::ScriptRun&) {
    return MakeSeparateAlpha(h, *separate);
  });
  host.Register(265, [separate](ImageHost& h, const platform::ScriptRun&) {
    return CloseSeparateAlpha(h, *separate);
  });
  host.Register(kPhotoVideoScript, PhotoVideo);
}

}  // namespace host
