// Pictures decoded into the host's raster: a photo straight from the JPEG library has exactly
// the pixels of the engine's own loader, whatever its encoding, and a picture says whether it is
// opaque without being looked at.
// Before Qt: its "signals" keyword would break the GLib headers the engine includes.
#include <vips/vips8>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "host/engine.h"

namespace {

class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override { host::engine::Start(); }
  std::string Path(const std::string& name) const { return tmp_.path().toStdString() + "/" + name; }
  QTemporaryDir tmp_;
};

// A photo-like picture of w x h, with detail at every scale, as the engine makes it.
vips::VImage Photo(int w, int h) {
  const vips::VImage xy = vips::VImage::xyz(w, h);
  const vips::VImage x = xy[0], y = xy[1];
  const vips::VImage colour = vips::VImage::bandjoin(
      std::vector<vips::VImage>{x * 0.7 + (y * 0.05).sin() * 40, y * 255.0 / h,
                                (x * 0.13).sin() * (y * 0.07).cos() * 120 + 128});
  // Fine detail, the same in every run, so JPEG has work everywhere.
  const vips::VImage detail = (x * 1.9).sin() * (y * 2.3).cos() * 20;
  return (colour + detail)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The engine's own reading of a file, as four bands.
std::string EnginePixels(const std::string& path) {
  vips::VImage image = vips::VImage::new_from_file(path.c_str());
  if (image.bands() == 3) image = image.bandjoin_const({255});
  size_t size = 0;
  void* data = image.write_to_memory(&size);
  std::string out(static_cast<const char*>(data), size);
  g_free(data);
  return out;
}

std::string RasterBytes(const host::Raster& r) {
  return std::string(reinterpret_cast<const char*>(r.pixels().data()),
                     r.pixels().size() * sizeof(host::Pixel));
}

TEST_F(DecodeTest, PhotosDecodeStraightToTheEnginesOwnPixels) {
  struct Encoding {
    const char* name;
    int width, height;
    vips::VOption* options;
  };
  const Encoding encodings[] = {
      {"chroma halved both ways", 301, 203, vips::VImage::option()->set("Q", 85)},
      {"chroma at full size", 300, 200,
       vips::VImage::option()->set("Q", 95)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)},
      {"progressive", 257, 129, vips::VImage::option()->set("Q", 75)->set("interlace", true)},
      {"restart markers", 200, 150,
       vips::VImage::option()->set("Q", 90)->set("restart_interval", 2)},
      {"optimised tables", 99, 101,
       vips::VImage::option()->set("Q", 60)->set("optimize_coding", true)},
  };
  for (const Encoding& e : encodings) {
    const std::string path = Path("photo.jpg");
    Photo(e.width, e.height).jpegsave(path.c_str(), e.options);
    const host::Raster raster = host::engine::Decode(path);
    ASSERT_EQ(raster.width(), e.width) << e.name;
    ASSERT_EQ(raster.height(), e.height) << e.name;
    EXPECT_TRUE(RasterBytes(raster) == EnginePixels(path)) << e.name;
    EXPECT_TRUE(raster.KnownOpaque()) << e.name;
    EXPECT_TRUE(host::engine::DecodeStraight(path).has_value()) << e.name;
  }
}

// A JPEG whose data is spoilt part way makes the JPEG library warn: the engine's loader reads
// it then and refuses it, as it does one cut short.
TEST_F(DecodeTest, SpoiltPhotosAreLeftToTheEnginesLoader) {
  const std::string good = Path("good.jpg"), spoilt = Path("spoilt.jpg"), cut = Path("cut.jpg");
  Photo(320, 240).jpegsave(good.c_str(), vips::VImage::option()->set("Q", 90));
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A marker amid the coded data: "premature end of data segment".
  std::string spoiltBytes = bytes;
  spoiltBytes.insert(spoiltBytes.size() / 2, "\xff\xd5");
  std::ofstream(spoilt, std::ios::binary) << spoiltBytes;
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

  EXPECT_FALSE(host::engine::DecodeStraight(spoilt).has_value());
  EXPECT_THROW(host::engine::Decode(spoilt), vips::VError);

  EXPECT_FALSE(host::engine::DecodeStraight(cut).has_value());
  EXPECT_THROW(host::engine::Decode(cut), vips::VError);
}

// Only a picture without alpha is known to be opaque; a writable touch forgets it.
TEST_F(DecodeTest, PicturesWithoutAlphaComeKnownToBeOpaque) {
  const struct {
    const char* name;
    int bands;
    bool opaque;
  } kinds[] = {{"grey.png", 1, true},
               {"rgb.png", 3, true},
               {"rgba.png", 4, false},
               {"grey.tif", 1, true},
               {"rgb.webp", 3, true}};
  for (const auto& k : kinds) {
    const std::string path = Path(k.name);
    vips::VImage image = Photo(64, 48);
    if (k.bands == 1) image = image[0];
    if (k.bands == 4) image = image.bandjoin_const({255});  // opaque, but with an alpha band
    image.write_to_file(path.c_str());
    host::Raster raster = host::engine::Decode(path);
    EXPECT_EQ(raster.KnownOpaque(), k.opaque) << k.name;
    EXPECT_TRUE(host::engine::Opaque(raster)) << k.name;
    EXPECT_FALSE(host::engine::DecodeStraight(path).has_value()) << k.name;
  }
  host::Raster photo = host::engine::Decode(Path("rgb.png"));
  photo.at(3, 3).a = 0;
  EXPECT_FALSE(photo.KnownOpaque());
  EXPECT_FALSE(host::engine::Opaque(photo));
}

}  // namespace
