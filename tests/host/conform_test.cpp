#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "host/conform.h"
#include "host/engine.h"
#include "host/filters.h"

namespace {

using host::Pixel;

// A picture that is its own mirror image both ways stays so when it is scaled to any size:
// pixel centres keep their places, enlarging or reducing, on either axis or both.
TEST(PlaceRasterTest, ScalingKeepsPixelCentresInPlace) {
  const int w = 12, h = 8;
  host::Raster src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int mx = std::min(x, w - 1 - x), my = std::min(y, h - 1 - y);
      src.at(x, y) = Pixel{static_cast<uint8_t>(mx * 40), static_cast<uint8_t>(my * 70),
                           static_cast<uint8_t>((mx == 2) * 200), 255};
    }
  const std::pair<int, int> sizes[] = {{25, 8}, {12, 20}, {5, 8}, {30, 3}, {7, 31}, {12, 8}};
  for (const auto& [W, H] : sizes) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    const host::Raster out = host::PlaceRaster(src, W, H, host::Area{0, 0, W, H}, Pixel{});
    ASSERT_EQ(out.width(), W);
    ASSERT_EQ(out.height(), H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Pixel p = out.at(x, y), mx = out.at(W - 1 - x, y), my = out.at(x, H - 1 - y);
        ASSERT_LE(std::abs(p.r - mx.r) + std::abs(p.b - mx.b), 2) << x << "," << y;
        ASSERT_LE(std::abs(p.g - my.g), 1) << x << "," << y;
        ASSERT_EQ(p.a, 255) << x << "," << y;
      }
  }
  EXPECT_EQ(host::PlaceRaster(src, w, h, host::Area{0, 0, w, h}, Pixel{}).pixels(), src.pixels());
}

// A flat colour stays exact, and the colour under transparent pixels never shows.
TEST(PlaceRasterTest, ScalingKeepsFlatColoursAndWeighsByAlpha) {
  host::Raster src(9, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) src.at(x, y) = x < 4 ? Pixel{200, 30, 7, 255} : Pixel{0, 255, 0, 0};
  for (const auto& [W, H] : {std::pair{40, 13}, std::pair{5, 4}, std::pair{27, 6}}) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    const host::Raster out =
        host::PlaceRaster(src, W + 4, H, host::Area{2, 0, W, H}, Pixel{1, 2, 3, 255});
    EXPECT_EQ(out.at(0, 0), (Pixel{1, 2, 3, 255}));
    EXPECT_EQ(out.at(W + 3, H - 1), (Pixel{1, 2, 3, 255}));
    const Pixel edge = out.at(2, 0);
    EXPECT_GT(edge.a, 200);
    EXPECT_EQ((Pixel{edge.r, edge.g, edge.b, 255}), (Pixel{200, 30, 7, 255}));
    for (int y = 0; y < H; ++y)
      for (int x = 2; x < W + 2; ++x) {
        const Pixel p = out.at(x, y);
        if (p.a > 0) {
          ASSERT_LE(p.g, 31) << x << "," << y;
        }
      }
  }
}

}  // namespace

namespace {

// An opaque picture on an opaque fill goes through the engine as its colour alone; it must be
// exactly the picture placed on transparency and drawn over the fill, reduced or enlarged.
TEST(PlaceRasterTest, OpaquePicturesOnAnOpaqueFillAreThePictureDrawnOverIt) {
  host::Raster photo(301, 199);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.at(x, y) = Pixel{static_cast<uint8_t>(x * 7 ^ y * 3), static_cast<uint8_t>(y),
                             static_cast<uint8_t>((x * y) % 251), 255};
  photo.SetKnownOpaque();
  const Pixel fill{16, 32, 96, 255};
  const host::Area places[] = {{20, 10, 150, 99}, {3, 0, 700, 460}, {0, 5, 301, 120}};
  for (const host::Area& at : places) {
    SCOPED_TRACE(std::to_string(at.w) + " x " + std::to_string(at.h));
    const int W = at.x + at.w + 11, H = at.y + at.h + 4;
    const host::Raster placed = host::PlaceRaster(photo, W, H, at, fill);
    host::Raster drawn(W, H, fill);
    host::BlendOver(drawn, host::PlaceRaster(photo, W, H, at, Pixel{}));
    EXPECT_TRUE(placed.pixels() == drawn.pixels());
    EXPECT_TRUE(placed.KnownOpaque());
  }
}

// An opaque photo is fitted in eight bits, a picture with alpha in floating point; they are the
// same fit. A picture with nothing symmetric in it shows a fit turned, mirrored or scaled on the
// wrong axis: reduced on both axes, on one, one reduced and the other enlarged, and reduced by
// blocks first.
TEST(PlaceRasterTest, OpaquePhotosAreFittedAsPicturesWithAlphaAre) {
  host::Raster photo(600, 400);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) {
      const bool patch = x > 90 && x < 200 && y > 40 && y < 120;
      photo.at(x, y) =
          Pixel{static_cast<uint8_t>(x * 255 / 599), static_cast<uint8_t>(y * 255 / 399),
                static_cast<uint8_t>(patch ? 230 : 20), 255};
    }
  host::Raster withAlpha = photo;
  withAlpha.at(599, 399).a = 254;  // so it is fitted as a picture with alpha
  photo.SetKnownOpaque();
  const std::pair<int, int> sizes[] = {{320, 214}, {600, 150}, {410, 400}, {200, 700}, {120, 80}};
  for (const auto& [W, H] : sizes) {
    SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
    const host::Area all{0, 0, W, H};
    const host::Raster fitted = host::PlaceRaster(photo, W, H, all, Pixel{0, 0, 0, 255});
    const host::Raster exact = host::PlaceRaster(withAlpha, W, H, all, Pixel{0, 0, 0, 255});
    int most = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Pixel a = fitted.at(x, y), b = exact.at(x, y);
        most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    EXPECT_LE(most, 3);
  }
}

// While a folder run's photos are worked on ahead, the engine keeps to one thread an operation
// and computes on the caller's thread; the pixels are the ones its own threads make, for
// opaque pictures and pictures with alpha, sizes that are no whole number of its blocks, and
// each kind of work that goes through it (the fit with a border, and the blur).
TEST(PlaceRasterTest, OneThreadMakesThePixelsAllThreadsMake) {
  std::mt19937 noise(7);
  auto picture = [&](int w, int h, bool opaque) {
    host::Raster r(w, h);
    for (Pixel& p : r.pixels())
      p = Pixel{static_cast<uint8_t>(noise()), static_cast<uint8_t>(noise()),
                static_cast<uint8_t>(noise()),
                opaque ? uint8_t{255} : static_cast<uint8_t>(noise())};
    return r;
  };
  const struct {
    int w, h;
    bool opaque;
    host::Area at;
    int W, H;
  } cases[] = {
      {777, 515, true, {13, 9, 380, 252}, 406, 270},   // reduced, inside a border
      {301, 199, false, {0, 0, 650, 430}, 650, 430},   // enlarged, with alpha
      {640, 360, true, {-20, 0, 700, 394}, 660, 394},  // cut at the sides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const host::Raster src = picture(c.w, c.h, c.opaque);
    auto work = [&] {
      host::Raster blurred = src;
      host::GaussianBlur(blurred, 3);
      return std::pair{host::PlaceRaster(src, c.W, c.H, c.at, Pixel{16, 32, 96, 255}), blurred};
    };
    host::engine::Get().SetThreads(0);
    const auto all = work();
    host::engine::Get().SetThreads(1);
    const auto one = work();
    host::engine::Get().SetThreads(0);
    EXPECT_TRUE(one.first.pixels() == all.first.pixels());
    EXPECT_TRUE(one.second.pixels() == all.second.pixels());
  }
}

// Threads with nothing else to do that take a share of a picture computed on one thread: the
// pixels come the same as the engine's own threads make them, however the blocks fall.
TEST(PlaceRasterTest, HelpersMakeThePixelsAllThreadsMake) {
  host::engine::Module& engine = host::engine::Get();
  std::mt19937 noise(11);
  host::Raster src(1500, 1000);
  for (Pixel& p : src.pixels())
    p = Pixel{static_cast<uint8_t>(noise()), static_cast<uint8_t>(noise()),
              static_cast<uint8_t>(noise()), 255};
  src.SetKnownOpaque();
  auto work = [&] {
    host::Raster blurred = src;
    host::GaussianBlur(blurred, 2);
    return std::pair{host::PlaceRaster(src, 960, 540, {20, 14, 768, 512}, Pixel{16, 32, 96, 255}),
                     blurred};
  };
  engine.SetThreads(0);
  const auto all = work();

  // Three helpers, woken as work is offered.
  std::mutex lock;
  std::condition_variable offered;
  bool stop = false;
  std::atomic<int> helped{0};
  const int told = engine.TellOfWork([&] {
    std::lock_guard<std::mutex> hold(lock);
    offered.notify_all();
  });
  std::vector<std::thread> helpers;
  for (int i = 0; i < 3; ++i)
    helpers.emplace_back([&] {
      uint64_t seen = 0;
      std::unique_lock<std::mutex> hold(lock);
      for (;;) {
        offered.wait(hold, [&] { return stop || engine.WorkOffered() != seen; });
        if (stop) return;
        seen = engine.WorkOffered();
        hold.unlock();
        if (engine.Help()) ++helped;
        hold.lock();
      }
    });
  engine.SetThreads(1);
  // Until the helpers have taken blocks of both kinds of work at least once.
  for (int round = 0; round < 20 && (round < 2 || helped < 2); ++round) {
    const auto shared = work();
    EXPECT_TRUE(shared.first.pixels() == all.first.pixels());
    EXPECT_TRUE(shared.second.pixels() == all.second.pixels());
  }
  engine.SetThreads(0);
  engine.StopTelling(told);
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  offered.notify_all();
  for (std::thread& t : helpers) t.join();
  EXPECT_GE(helped, 2);
}

}  // namespace
