#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "host/document.h"
#include "host/engine/engine.h"

namespace host::engine_module {

namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
using FontDescription = std::unique_ptr<PangoFontDescription,
                                        Deleter<PangoFontDescription, pango_font_description_free>>;
using FcPatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

// The renderer's font map: the one the engine's text operation draws with on this thread.
PangoFontMap* FontMap() {
  return pango_cairo_font_map_get_default();
}

// Whether fontconfig lists a font of this family (letter case ignored).
bool FamilyInstalled(const std::string& family) {
  if (family.empty()) return false;
  FcPatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* what = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern.get(), what);
  FcObjectSetDestroy(what);
  bool found = false;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
      if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) found = true;
  }
  if (fonts) FcFontSetDestroy(fonts);
  return found;
}

// A font file named by its path: made known to fontconfig (once) and described by its own
// family and style. Nothing when the file holds no font that can be read.
FontDescription FromFontFile(const std::string& path) {
  int count = 0;
  FcPatternPtr pattern(
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count));
  if (!pattern) return nullptr;
  static std::set<std::string> added;
  if (!added.count(path)) {
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
      return nullptr;
    added.insert(path);
    // The renderer caches what fontconfig had; it must see the new font.
    if (PANGO_IS_FC_FONT_MAP(FontMap()))
      pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(FontMap()));
  }
  return FontDescription(pango_fc_font_description_from_pattern(pattern.get(), FALSE));
}

// The font of a style: a font file named by its path, a font by its name as fontconfig knows it
// ("DejaVu-Sans-Bold": family and style, hyphens for spaces), or a family ("DejaVu Serif");
// anything else, and a font file that cannot be read, is DejaVu Sans, which is always there.
FontDescription ResolveFont(const std::string& requested) {
  std::error_code ec;
  if (requested.find('/') != std::string::npos && std::filesystem::is_regular_file(requested, ec)) {
    if (FontDescription file = FromFontFile(requested)) return file;
  } else if (!requested.empty()) {
    std::string words = requested;
    std::replace(words.begin(), words.end(), '-', ' ');
    std::replace(words.begin(), words.end(), '_', ' ');
    FontDescription named(pango_font_description_from_string(words.c_str()));
    const char* family = pango_font_description_get_family(named.get());
    if (family && FamilyInstalled(family)) {
      // A size written into the name is not the style's.
      pango_font_description_unset_fields(named.get(), PANGO_FONT_MASK_SIZE);
      return named;
    }
  }
  return FontDescription(pango_font_description_from_string(kFallbackFamily));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// How far below the top of a line's layout its baseline lies, in whole pixels.
int Baseline(const PangoFontDescription* font, const std::string& line) {
  PangoContext* context = pango_font_map_create_context(FontMap());
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, line.c_str(), static_cast<int>(line.size()));
  const int baseline = pango_layout_get_baseline(layout);
  g_object_unref(layout);
  g_object_unref(context);
  return static_cast<int>(std::lround(static_cast<double>(baseline) / PANGO_SCALE));
}

// The part of the canvas that text covers: left, top, right and bottom, the last two excluded.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void Add(int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    if (x0 >= x1) {
      *this = Box{left, top, right, bottom};
      return;
    }
    x0 = std::min(x0, left);
    y0 = std::min(y0, top);
    x1 = std::max(x1, right);
    y1 = std::max(y1, bottom);
  }
};

// Draws one line's coverage over `coverage` (width x height), its baseline's left end at x, y,
// and adds what it drew to `inked`.
void DrawLine(Channel& coverage, Box& inked, const PangoFontDescription* font,
              const std::string& line, int x, int y) {
  if (!g_utf8_validate(line.c_str(), static_cast<gssize>(line.size()), nullptr)) return;
  char* markup = g_markup_escape_text(line.c_str(), static_cast<gssize>(line.size()));
  char* fontName = pango_font_description_to_string(font);
  vips::VImage ink;
  try {
    ink = vips::VImage::text(markup, vips::VImage::option()->set("font", fontName));
  } catch (const vips::VError&) {
    // Nothing to draw: a line of spaces, or characters no font has.
  }
  g_free(fontName);
  g_free(markup);
  if (ink.is_null()) return;
  // The engine gives the line's ink with its place from the layout's top left corner.
  const int left = x + ink.xoffset();
  const int top = y - Baseline(font, line) + ink.yoffset();
  size_t size = 0;
  auto* mask = static_cast<uint8_t*>(ink.write_to_memory(&size));
  const int w = ink.width(), h = ink.height();
  inked.Add(std::max(0, left), std::max(0, top), std::min(coverage.width(), left + w),
            std::min(coverage.height(), top + h));
  for (int my = std::max(0, -top); my < h && top + my < coverage.height(); ++my)
    for (int mx = std::max(0, -left); mx < w && left + mx < coverage.width(); ++mx) {
      const unsigned a = mask[static_cast<size_t>(my) * w + mx];
      if (!a) continue;
      // Lines that overlap cover each other as ink over ink.
      uint8_t& c = coverage.at(left + mx, top + my);
      c = static_cast<uint8_t>(c + (a * (255u - c) + 127) / 255);
    }
  g_free(mask);
}

}  // namespace

Raster Engine::RenderText(const TextStyle& style, int width, int height) try {
  Raster pixels(width, height);
  StartOnce();
  FontDescription font = ResolveFont(style.font);
  pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
  Channel coverage(width, height);
  const int lineHeight = static_cast<int>(std::lround(style.size * 1.2));
  const std::vector<std::string> lines = Lines(style.text);
  Box inked;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty())
      DrawLine(coverage, inked, font.get(), lines[i], style.x,
               style.y + lineHeight * static_cast<int>(i));
  // The coverage is the alpha; the colour's own alpha applies to the whole text.
  const Pixel c = style.color;
  for (int y = inked.y0; y < inked.y1; ++y)
    for (int x = inked.x0; x < inked.x1; ++x) {
      const unsigned a = coverage.at(x, y) * static_cast<unsigned>(c.a);
      if (a) pixels.at(x, y) = Pixel{c.r, c.g, c.b, static_cast<uint8_t>((a + 127) / 255)};
    }
  return pixels;
} catch (const vips::VError& e) {
  Fail(e);
}

}  // namespace host::engine_module
