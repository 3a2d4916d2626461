/*
 * Draws a video test picture for one standard at any output size, as four bytes a pixel: red,
 * green, blue and an opaque 255. The layout is reckoned in the standard's own pixels, and each
 * output pixel takes the colour of the point it maps to. Render copies a background kept from the
 * last call, inverts a moving bar in the lower third, and writes the time code and a label on top.
 * The background is redrawn only when the output size changes, so calls with different sizes must
 * not overlap on one object.
 */
#include "platform/test_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Colour bars at 75 %, full-range RGB.
constexpr Rgb kBars[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                          {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
constexpr Rgb kCastellations[7] = {{0, 0, 191},   {0, 0, 0}, {191, 0, 191},  {0, 0, 0},
                                   {0, 191, 191}, {0, 0, 0}, {191, 191, 191}};
constexpr Rgb kMinusI{0, 33, 76}, kWhite{255, 255, 255}, kPlusQ{50, 0, 106}, kBlack{0, 0, 0};

// A 5 x 7 character generator: one row of five bits per line, top line first.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

const Glyph* FindGlyph(char c) {
  // The font has capitals only, so small letters are raised first. The cast matters because
  // toupper is undefined for negative values other than EOF, which a signed char may hold.
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;  // a blank
}

void Put(uint8_t* p, Rgb c) {
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 255;
}

// The colour of the bars at a point of the frame, in the frame's own pixels.
Rgb BarsAt(int x, int y, int width, int height) {
  // Multiplying instead of dividing keeps the limits exact. With 480 lines, 0 to 319 are the tall
  // bars, 320 to 359 the castellations, and the rest the bottom strip.
  if (y * 3 < height * 2) return kBars[std::min(6, x * 7 / width)];
  if (y * 4 < height * 3) return kCastellations[std::min(6, x * 7 / width)];
  // -I, white, +Q and black under the first four bars; then a pluge (black, a little above
  // black, a little more) and black.
  const int part = x * 28 / width;
  // Parts are 28ths of the width, and a bar is four of them, so each of these patches is a bar and
  // a quarter wide. At 720 pixels, x = 128 gives part 4 and x = 129 gives part 5, where white
  // begins.
  if (part < 5) return kMinusI;
  if (part < 10) return kWhite;
  if (part < 15) return kPlusQ;
  if (part < 20) return kBlack;
  // Now in 21sts, a third of a bar each. The patches above end at 20/28, which is exactly 15/21,
  // so the values met here run from 15 to 20.
  const int pluge = x * 21 / width;
  if (pluge == 15) return {10, 10, 10};
  if (pluge == 16) return {20, 20, 20};
  return kBlack;
}

std::string Label(const VideoStandard& s) {
  char text[64];
  const double fps = static_cast<double>(s.rateNumerator) / s.rateDenominator;
  // A whole rate prints without decimals (25/1 as 25), a fractional one with two (30000/1001 as
  // 29.97).
  std::snprintf(text, sizeof text, s.rateDenominator == 1 ? "%d X %d  %.0f %s" : "%d X %d  %.2f %s",
                s.width, s.height, fps, s.interlaced ? "INTERLACED" : "PROGRESSIVE");
  return text;
}

}  // namespace

const std::vector<VideoStandard>& VideoStandards() {
  // Built on the first call and kept for the whole run, so references into the list stay valid.
  static const std::vector<VideoStandard> standards = {
      {"720 x 480 NTSC DV", 720, 480, true, false, 30000, 1001, 30},
      {"720 x 486 NTSC D1", 720, 486, true, false, 30000, 1001, 30},
      {"720 x 576 PAL", 720, 576, true, true, 25, 1, 25},
      {"1280 x 720 HD 720p", 1280, 720, false, true, 60000, 1001, 60},
      {"1920 x 1080 HD 1080i", 1920, 1080, true, true, 30000, 1001, 30},
      {"960 x 720 DVCPRO HD 720p", 960, 720, false, true, 60000, 1001, 60},
      {"1440 x 1080 DVCPRO HD 1080i", 1440, 1080, true, true, 30000, 1001, 30},
  };
  return standards;
}

TestPattern::TestPattern(const VideoStandard& standard) : standard_(standard) {}

// Counts frames at the whole timecodeBase and drops no numbers, so at 30000/1001 it runs slower
// than the clock: after an hour, frame 107892 reads 00:59:56:12. The hours wrap at 24, and a
// negative frame counts as 0.
std::string TestPattern::TimeCode(int64_t frame) const {
  if (frame < 0) frame = 0;
  const int64_t base = standard_.timecodeBase;
  const int64_t seconds = frame / base;
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                static_cast<int>(frame % base));
  return text;
}

int64_t TestPattern::FrameAt(int64_t microseconds) const {
  if (microseconds < 0) return 0;
  // Multiplies before dividing, so no rounding error builds up; the result rounds down. One second
  // at 30000/1001 gives frame 29, as frame 30 starts slightly later.
  return microseconds * standard_.rateNumerator / (int64_t{standard_.rateDenominator} * 1000000);
}

void TestPattern::DrawBackground(int outWidth, int outHeight) {
  const int w = standard_.width, h = standard_.height;
  background_.resize(static_cast<size_t>(outWidth) * outHeight * 4);
  for (int oy = 0; oy < outHeight; ++oy) {
    // Picks one source line without blending; 64-bit arithmetic keeps the product from
    // overflowing. At half height only every second line is read.
    const int sy = static_cast<int>(int64_t{oy} * h / outHeight);
    uint8_t* row = background_.data() + static_cast<size_t>(oy) * outWidth * 4;
    for (int ox = 0; ox < outWidth; ++ox)
      Put(row + ox * 4, BarsAt(static_cast<int>(int64_t{ox} * w / outWidth), sy, w, h));
  }
  // Render compares these to decide whether the background still fits.
  backgroundWidth_ = outWidth;
  backgroundHeight_ = outHeight;
}

// The left edge of the moving bar at a moment given in frames: it crosses the picture once
// every two seconds.
double TestPattern::BarLeft(double frameTime) const {
  const double seconds = frameTime * standard_.rateDenominator / standard_.rateNumerator;
  const double barWidth = standard_.width / 24.0;
  // The phase runs from 0 up to 1 over two seconds. The travel includes the bar's own width, so it
  // enters and leaves fully out of sight. At 720 wide and 25 frames a second, the bar is 30 wide
  // and frame 25 gives 0.5 * 750 - 30 = 345, the middle of the picture.
  const double phase = std::fmod(seconds, 2.0) / 2.0;
  return phase * (standard_.width + barWidth) - barWidth;
}

void TestPattern::DrawText(const std::string& text, int left, int top, int scale, int outWidth,
                           int outHeight, uint8_t* out) const {
  const int w = standard_.width, h = standard_.height;
  // A character takes five columns and one blank, each `scale` wide. The box trims the blank after
  // the last character and adds the padding. Eleven characters at scale 6 starting at 165 give a
  // box from 153 to 567.
  const int cell = 6 * scale, pad = 2 * scale;
  const int boxLeft = left - pad, boxTop = top - pad;
  const int boxRight = left + static_cast<int>(text.size()) * cell - scale + pad;
  const int boxBottom = top + 7 * scale + pad;
  // The first output row is rounded down and the end rounded up, so no row of the box is missed;
  // the test on sy then drops rows that map outside it. Columns work the same way.
  const int oy0 = static_cast<int>(int64_t{std::max(0, boxTop)} * outHeight / h);
  const int oy1 = static_cast<int>((int64_t{std::min(h, boxBottom)} * outHeight + h - 1) / h);
  const int ox0 = static_cast<int>(int64_t{std::max(0, boxLeft)} * outWidth / w);
  const int ox1 = static_cast<int>((int64_t{std::min(w, boxRight)} * outWidth + w - 1) / w);
  for (int oy = oy0; oy < std::min(oy1, outHeight); ++oy) {
    const int sy = static_cast<int>(int64_t{oy} * h / outHeight);
    if (sy < boxTop || sy >= boxBottom) continue;
    // Lines in the upper padding need the explicit -1: integer division rounds towards zero, so
    // those just above the text would count as row 0.
    const int line = sy >= top ? (sy - top) / scale : -1;
    uint8_t* row = out + static_cast<size_t>(oy) * outWidth * 4;
    for (int ox = ox0; ox < std::min(ox1, outWidth); ++ox) {
      const int sx = static_cast<int>(int64_t{ox} * w / outWidth);
      if (sx < boxLeft || sx >= boxRight) continue;
      bool lit = false;
      if (line >= 0 && line < 7 && sx >= left) {
        const int index = (sx - left) / cell;
        const int column = (sx - left) % cell / scale;
        // The index runs past the text in the right-hand padding, and column 5 is the gap between
        // characters.
        if (index < static_cast<int>(text.size()) && column < 5) {
          const Glyph* g = FindGlyph(text[index]);
          // The leftmost column is the highest of the five bits: column 0 shifts by 4, column 4 by
          // 0. A character without a glyph stays dark.
          lit = g && (g->rows[line] >> (4 - column) & 1);
        }
      }
      // Unlit pixels are painted too, giving the text a solid black box over the bars.
      Put(row + ox * 4, lit ? kWhite : kBlack);
    }
  }
}

void TestPattern::Render(int64_t frame, int outWidth, int outHeight, uint8_t* out) {
  if (outWidth <= 0 || outHeight <= 0) return;
  if (outWidth != backgroundWidth_ || outHeight != backgroundHeight_)
    DrawBackground(outWidth, outHeight);
  // `out` must hold outWidth * outHeight * 4 bytes with no gap between rows. Starting from a fresh
  // copy each time matters, since inverting an already inverted bar would restore the colours.
  std::memcpy(out, background_.data(), background_.size());

  const int w = standard_.width, h = standard_.height;
  // The moving bar, under the colour bars, drawn as their negative so that it shows on every
  // band. Of an interlaced frame, the later field's lines show it half a frame on.
  const double barWidth = w / 24.0;
  for (int oy = 0; oy < outHeight; ++oy) {
    const int sy = static_cast<int>(int64_t{oy} * h / outHeight);
    if (sy * 3 < h * 2) continue;
    const bool topField = sy % 2 == 0;
    // With the top field first, the odd lines are the later ones; otherwise the even ones. At 720
    // wide and 25 frames a second, half a frame moves the bar 7.5 pixels.
    const bool later = standard_.interlaced && topField != standard_.topFieldFirst;
    const double left = BarLeft(static_cast<double>(frame) + (later ? 0.5 : 0.0));
    // Both edges round up, so a pixel belongs to the bar when its left edge lies within it. A bar
    // wholly outside the picture gives an empty range.
    const int ox0 = std::max(0, static_cast<int>(std::ceil(left * outWidth / w)));
    const int ox1 =
        std::min(outWidth, static_cast<int>(std::ceil((left + barWidth) * outWidth / w)));
    uint8_t* row = out + static_cast<size_t>(oy) * outWidth * 4;
    for (uint8_t* p = row + ox0 * 4; p < row + ox1 * 4; p += 4) {
      // Turns 191 into 64, for instance; the fourth byte stays 255.
      p[0] = static_cast<uint8_t>(255 - p[0]);
      p[1] = static_cast<uint8_t>(255 - p[1]);
      p[2] = static_cast<uint8_t>(255 - p[2]);
    }
  }

  // The time code, and under it what the source sends.
  const int scale = std::max(2, h / 80);
  const std::string tc = TimeCode(frame);
  // Leaves out the blank after the last character, so that the visible text is centred.
  const int tcWidth = static_cast<int>(tc.size()) * 6 * scale - scale;
  DrawText(tc, (w - tcWidth) / 2, h / 12, scale, outWidth, outHeight, out);
  const std::string label = Label(standard_);
  const int small = std::max(1, scale / 2);
  const int labelWidth = static_cast<int>(label.size()) * 6 * small - small;
  // The label starts 11 * scale below the top of the time code: seven rows of text, then four of
  // space. Both boxes' padding fits in that space. At 480 lines the upper box ends at 94 and the
  // lower begins at 100.
  DrawText(label, (w - labelWidth) / 2, h / 12 + 7 * scale + 4 * scale, small, outWidth, outHeight,
           out);
}

}  // namespace platform
