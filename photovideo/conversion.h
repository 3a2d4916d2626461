#pragma once
#include <cstdint>
#include <string>

#include "platform/variant.h"

namespace p2v {

// The rows of the window's two popups, in order; a row's text is what the conversion is given.
inline constexpr const char* kFormats[] = {"D1",       "DV",    "NTSC Wide", "PAL",
                                           "PAL Wide", "HD720", "HD1080"};
inline constexpr const char* kPixelAspects[] = {"non", "square"};

// What the conversion is made with, as the Photo-Video window holds it at the moment of use.
struct Settings {
  std::string format = "D1";  // the selected row's text of the format popup
  std::string par = "non";    // the selected row's text of the pixel-aspect popup
  std::string border = "0";   // the border field's text, as typed
  uint32_t colour = 0;        // red in bits 16 to 23, green 8 to 15, blue 0 to 7
  bool alpha = false;         // "Create Alpha"
};

// The seven texts the photovideo script takes: format, pixel aspect, border as typed, red,
// green and blue in decimal, and "1" or "0" for the alpha channel. Built afresh for every run.
platform::ScriptParams ConversionParams(const Settings& s);

// A colour from its three parts (each held to 0 to 255), and the parts of one.
uint32_t ColourOf(int32_t r, int32_t g, int32_t b);
inline int32_t RedOf(uint32_t c) {
  return static_cast<int32_t>((c >> 16) & 255);
}
inline int32_t GreenOf(uint32_t c) {
  return static_cast<int32_t>((c >> 8) & 255);
}
inline int32_t BlueOf(uint32_t c) {
  return static_cast<int32_t>(c & 255);
}

// The border width "Save as defaults" stores: the field's leading number, rounded to the
// nearest whole number; 0 when the text does not begin with one.
int32_t BorderSetting(const std::string& text);

}  // namespace p2v
