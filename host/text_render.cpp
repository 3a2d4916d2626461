#include "host/text_render.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>

#include "host/magick_raster.h"

namespace host {

namespace {

// A font family as fontconfig spells it: "DejaVu-Sans" and "dejavu sans" are the same.
std::string FamilyKey(std::string s) {
  for (char& c : s) {
    if (c == '-' || c == '_') c = ' ';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// The font file for a style's font: a font file named by path, a font the image library knows
// by name ("DejaVu-Sans-Bold"), or a family ("DejaVu Sans"); else DejaVu Sans, which is always
// there.
std::string ResolveFont(const std::string& requested) {
  std::error_code ec;
  if (!requested.empty() && requested.find('/') != std::string::npos &&
      std::filesystem::is_regular_file(requested, ec))
    return requested;
  MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
  auto glyphs = [](const MagickCore::TypeInfo* t) {
    return t && t->glyphs ? std::string(t->glyphs) : std::string();
  };
  std::string found;
  if (!requested.empty()) {
    found = glyphs(MagickCore::GetTypeInfo(requested.c_str(), ex));
    if (found.empty()) {
      // By family; the library may offer a stand-in of another family, which is no match.
      const std::string key = FamilyKey(requested);
      const MagickCore::TypeInfo* t = MagickCore::GetTypeInfoByFamily(
          key.c_str(), MagickCore::AnyStyle, MagickCore::AnyStretch, 0, ex);
      if (t && t->family && FamilyKey(t->family) == key) found = glyphs(t);
    }
  }
  if (found.empty()) found = glyphs(MagickCore::GetTypeInfo("DejaVu-Sans", ex));
  MagickCore::DestroyExceptionInfo(ex);
  return found;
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

}  // namespace

void RenderTextLayer(Layer& layer, int width, int height) {
  layer.pixels = Raster(width, height);
  if (!layer.text || width <= 0 || height <= 0) return;
  const TextStyle& style = *layer.text;
  if (style.text.empty() || !(style.size > 0)) return;
  EnsureMagick();
  // White text on a transparent canvas in the given font file ("" lets the library choose).
  auto draw = [&](const std::string& font) {
    Magick::Image img(Magick::Geometry(static_cast<size_t>(width), static_cast<size_t>(height)),
                      Magick::Color("none"));
    img.density(Magick::Geometry(72, 72));  // so that the point size is the size in pixels
    std::list<Magick::Drawable> list;
    if (!font.empty()) list.push_back(Magick::DrawableFont(font));
    list.push_back(Magick::DrawablePointSize(style.size));
    list.push_back(Magick::DrawableFillColor(Magick::Color("white")));
    list.push_back(Magick::DrawableStrokeColor(Magick::Color("none")));
    list.push_back(Magick::DrawableTextAntialias(true));
    const double lineHeight = std::round(style.size * 1.2);
    const std::vector<std::string> lines = Lines(style.text);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      list.push_back(Magick::DrawableText(style.x, style.y + lineHeight * static_cast<double>(i),
                                          lines[i], "UTF-8"));
    }
    try {
      img.draw(list);
    } catch (const Magick::Warning&) {
      // What was drawn stands.
    }
    return img;
  };
  const std::string font = ResolveFont(style.font);
  Magick::Image img;
  try {
    img = draw(font);
  } catch (const Magick::Exception&) {
    // A font file that cannot be read: the text still shows, in the fallback font.
    const std::string fallback = ResolveFont("");
    if (fallback == font) throw;
    img = draw(fallback);
  }
  // Drawn in white, so the coverage is the alpha; the style's colour goes on afterwards.
  Raster coverage = FromMagick(img);
  const Pixel c = style.color;
  for (size_t i = 0; i < coverage.pixels().size(); ++i) {
    const unsigned a = coverage.pixels()[i].a * static_cast<unsigned>(c.a);
    layer.pixels.pixels()[i] =
        a ? Pixel{c.r, c.g, c.b, static_cast<uint8_t>((a + 127) / 255)} : Pixel{};
  }
}

}  // namespace host
