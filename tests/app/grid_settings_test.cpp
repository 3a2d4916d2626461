/*
 * Checks the repair of the grid and box settings, the bounds test for the bug rectangle, and the
 * table that maps a format name to its canvas. The settings tests write fields straight into the
 * shared TheApp() record, call a static VXMModule function that reads them there, and compare the
 * outcome. The canvas lookup needs no settings, only the format's name.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "app/app.h"
#include "app/canvas_table.h"
#include "app/vxm_module.h"

namespace {

// TheApp() is shared by the tests of a process, so it is reset on both sides: no test sees an
// earlier one's values or leaves its own behind.
class GridSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetApp(); }
  void TearDown() override { ResetApp(); }
};

// An opacity outside 1 to 100 becomes 100 rather than the nearest limit: 0 and -5 both give 100,
// not 1. Values inside the range stay as they are.
TEST_F(GridSettingsTest, OpacitiesAreRepairedWhenNotFrom1To100) {
  struct Case {
    int32_t before, after;
  };
  for (Case c : {Case{100, 100},
                 {101, 100},
                 {0, 100},
                 {-5, 100},
                 {INT32_MIN, 100},
                 {1, 1},
                 {50, 50},
                 {255, 100},
                 {INT32_MAX, 100}}) {
    ResetApp();
    TheApp().gridopacity = c.before;
    TheApp().boxopacity = c.before;
    VXMModule::FixOpacityValues();
    EXPECT_EQ(TheApp().gridopacity, c.after) << c.before;
    EXPECT_EQ(TheApp().boxopacity, c.after) << c.before;
  }
}

// Only red is ever changed, and only when all three parts are zero. A part of -1 counts as
// non-zero, so 0,-1,0 stays as it is.
TEST_F(GridSettingsTest, OnlyAnAllZeroColourTurnsRed) {
  struct Case {
    int32_t r, g, b;
    int32_t expectedR;
  };
  for (Case c : {Case{0, 0, 0, 255},
                 {0, 0, 1, 0},
                 {0, 7, 0, 0},
                 {3, 0, 0, 3},
                 {255, 255, 255, 255},
                 {0, -1, 0, 0}}) {
    ResetApp();
    App& a = TheApp();
    a.gridr = a.boxr = c.r;
    a.gridg = a.boxg = c.g;
    a.gridb = a.boxb = c.b;
    VXMModule::FixOpacityValues();
    EXPECT_EQ(a.gridr, c.expectedR) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(a.boxr, c.expectedR);
    EXPECT_EQ(a.gridg, c.g);
    EXPECT_EQ(a.gridb, c.b);
    EXPECT_EQ(a.boxg, c.g);
    EXPECT_EQ(a.boxb, c.b);
  }
  // The grid and the box are repaired each on its own.
  ResetApp();
  // A blue of 9 keeps the grid's red at 0, while the untouched box is still all zero and gets red
  // 255.
  TheApp().gridb = 9;
  VXMModule::FixOpacityValues();
  EXPECT_EQ(TheApp().gridr, 0);
  EXPECT_EQ(TheApp().boxr, 255);
}

// The rectangle is checked only when bugbool is 1, and x + w and y + h may equal the canvas size
// but not pass it. On 720 x 540, 620 + 100 = 720 and 440 + 100 = 540 fit, while x = 621 gives 721
// and fails. A name without a canvas counts as 0 x 0. The sums need more than 32 bits: 2147483000
// + 1000 would wrap to a negative number and seem to fit.
TEST_F(GridSettingsTest, BugRectangleIsCheckedAgainstTheFormatsCanvas) {
  struct Case {
    int32_t bugbool, x, y, w, h;
    const char* format;
    bool inBounds;
  };
  const Case cases[] = {
      // With the bug grid off anything goes.
      {0, 5000, 5000, 5000, 5000, "720 x 540 NTSC D1/DV", true},
      {0, 5000, 5000, 5000, 5000, "", true},
      {2, 5000, 5000, 5000, 5000, "Square Pixel", true},
      // The canvas edges are reached exactly.
      {1, 620, 440, 100, 100, "720 x 540 NTSC D1/DV", true},
      {1, 621, 440, 100, 100, "720 x 540 NTSC D1/DV", false},
      {1, 620, 441, 100, 100, "720 x 540 NTSC D1/DV", false},
      {1, 620, 440, 100, 100, "648 x 486 NTSC D1", false},
      {1, 620, 440, 100, 100, "720 x 480 NTSC DV", false},  // fits across, not down
      // Rows without a canvas.
      {1, 0, 0, 0, 0, "Square Pixel", true},
      {1, 0, 0, 1, 0, "Square Pixel", false},
      {1, 0, 0, 0, 1, "", false},
      {1, 0, 0, 1, 1, "-", false},
      // Letter case is ignored.
      {1, 860, 620, 100, 100, "960 x 720 DVCPRO HD 720P", true},
      {1, 861, 620, 100, 100, "960 x 720 dvcpro hd 720P", false},
      // Only the right and bottom edges count.
      {1, -50, -50, 770, 590, "720 x 540 NTSC D1/DV", true},
      // Sums beyond 32 bits must not wrap round to a small number.
      {1, INT32_MAX, 0, 1, 0, "1920 x 1080 HDTV 1080i", false},
      {1, 0, 2147483000, 0, 1000, "1920 x 1080 HDTV 1080i", false},
      {1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, "1440 x 1080 DVCPRO HD 1080i", false},
      {1, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, "1440 x 1080 DVCPRO HD 1080i", true},
  };
  // Each case overwrites all five bug fields, so no reset is needed between them.
  for (const Case& c : cases) {
    App& a = TheApp();
    a.bugbool = c.bugbool, a.bugx = c.x, a.bugy = c.y, a.bugw = c.w, a.bugh = c.h;
    EXPECT_EQ(VXMModule::BugGridInBounds(c.format), c.inBounds)
        << c.bugbool << " " << c.x << "," << c.y << "," << c.w << "," << c.h << " on \"" << c.format
        << "\"";
  }
}

TEST_F(GridSettingsTest, EveryFormatHasTheCanvasItsNameGives) {
  const char* formats[] = {
      "720 x 540 NTSC D1/DV",     "648 x 486 NTSC D1",          "864 x 480 NTSC DV Wide",
      "768 x 576 PAL D1/DV",      "1024 x 576 PAL Wide",        "1280 x 720 HDTV 720P",
      "1920 x 1080 HDTV 1080i",   "720 x 480 NTSC DV",          "720 x 480 NTSC DV Wide",
      "720 x 486 NTSC D1",        "720 x 576 PAL D1/DV",        "720 x 576 PAL D1/DV Wide",
      "960 x 720 DVCPRO HD 720p", "1440 x 1080 DVCPRO HD 1080i"};
  for (const char* f : formats) {
    int w = 0, h = 0;
    // The expected size is parsed from the front of the name, so a new format needs no numbers of
    // its own here.
    ASSERT_EQ(std::sscanf(f, "%d x %d", &w, &h), 2);
    const Canvas c = CanvasForFormat(f);
    EXPECT_EQ(c.width, w) << f;
    EXPECT_EQ(c.height, h) << f;
  }
  // The bare "720 x 540" gives no canvas although it holds a size: the lookup goes by the full
  // name and does not parse it.
  for (const char* other : {"Square Pixel", "Non-Square Pixel", "-", "", "720 x 540"}) {
    const Canvas c = CanvasForFormat(other);
    EXPECT_EQ(c.width, 0) << other;
    EXPECT_EQ(c.height, 0) << other;
  }
}

}  // namespace
