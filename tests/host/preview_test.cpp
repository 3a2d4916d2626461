/*
 * Builds a document of three layers, one of them hidden, asks for its preview under several size
 * limits, and checks the size and edge colours that come back.
 */
#include <gtest/gtest.h>

#include "host/preview.h"

namespace {

using host::Pixel;

// The window's picture: the visible layers merged, no larger than asked, proportions kept.
TEST(PreviewTest, MergedAndScaledDownToFit) {
  host::Document d = host::MakeDocument(300, 200);
  d.layers[0].pixels.Fill(Pixel{0, 0, 255, 255});
  host::Layer half;
  half.pixels = host::Raster(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) half.pixels.at(x, y) = Pixel{255, 0, 0, 255};
  d.layers.push_back(half);
  host::Layer hidden;
  hidden.pixels = host::Raster(300, 200, Pixel{0, 255, 0, 255});
  hidden.visible = false;
  d.layers.push_back(hidden);
  const struct {
    // The tighter limit sets one scale for both sides: 200 down to 50 is a quarter, so 300 becomes
    // 75. Limits above 300 x 200 enlarge nothing.
    int maxW, maxH, w, h;
  } cases[] = {{150, 150, 150, 100}, {300, 50, 75, 50}, {1000, 1000, 300, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxW) + " x " + std::to_string(c.maxH));
    const host::Raster p = host::Preview(d, c.maxW, c.maxH);
    ASSERT_EQ(p.width(), c.w);
    ASSERT_EQ(p.height(), c.h);
    // Sampled at the outer edges, far from the seam where scaling could mix red and blue.
    EXPECT_EQ(p.at(0, c.h / 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(p.at(c.w - 1, c.h / 2), (Pixel{0, 0, 255, 255}));
  }
  // One visible layer is the picture itself.
  d.layers[1].visible = false;
  EXPECT_EQ(host::Preview(d, 1000, 1000).pixels(), d.layers[0].pixels.pixels());
}

}  // namespace
