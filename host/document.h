#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/raster.h"

namespace host {

// What a text layer shows and how; the layer's pixels are rendered from it.
struct TextStyle {
  std::string text;
  std::string font = "DejaVu-Sans";
  double size = 36.0;  // in pixels
  Pixel color{0, 0, 0, 255};
  int x = 0, y = 0;  // left and baseline of the first line, in document pixels
};

struct Layer {
  std::string name;
  Raster pixels;  // the document's size
  bool visible = true;
  uint8_t opacity = 255;
  std::string layerSet;           // the layer set it sits in; empty at the top level
  std::optional<TextStyle> text;  // set for a text layer
  bool isText() const { return text.has_value(); }
};

// A guide shape: kept with the document and shown in the host's view, never part of the
// pixels or of a saved production file. An outline is one pixel wide.
struct Guide {
  bool filled = false;
  int x = 0, y = 0, w = 0, h = 0;
  uint8_t r = 0, g = 0, b = 0;
  int opacity = 100;  // percent
  bool operator==(const Guide&) const = default;
};

struct Document {
  int width = 0, height = 0;
  double resolution = 72.0;
  std::string mode = "RGB";
  std::string name;  // file name with extension once saved, "Untitled-1" before
  std::string path;  // full path of its file; empty until saved
  double pixelAspect = 1.0;
  std::vector<Layer> layers;  // bottom first
  int activeLayer = 0;        // index into layers
  std::optional<Channel> alpha;
  std::vector<Guide> guides;
  // Changed since it was made, opened or saved as the host's own document: closing or
  // quitting asks first. Guides alone are no change, nor are production saves.
  bool modified = false;

  int ChannelCount() const { return 3 + (alpha ? 1 : 0); }
  Layer* ActiveLayer();
};

// Whether the layer, drawn first over the transparent canvas, is the picture as it is: at full
// opacity and of the document's size.
bool DrawsAsItIs(const Document& doc, const Layer& layer);
// The visible layers drawn over each other on a transparent canvas.
Raster Composite(const Document& doc);
// The same picture without a copy where it can: the one visible layer itself when it is the
// only one and at full opacity (a photo), else the composite, made in `storage`.
const Raster& VisiblePicture(const Document& doc, Raster& storage);
// That one visible layer's pixels, drawn as they are; nullptr when the picture is a composite.
const Raster* OnlyVisiblePixels(const Document& doc);

// A document of the given size with one white layer named "Background".
Document MakeDocument(int width, int height, double pixelAspect = 1.0);

}  // namespace host
