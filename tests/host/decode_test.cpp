// Pictures decoded into the host's raster: a photo straight from the JPEG library has exactly
// the pixels of the engine's own loader, whatever its encoding, and a picture says whether it is
// opaque without being looked at.
// Before Qt: its "signals" keyword would break the GLib headers the engine includes.
#include <vips/vips8>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "host/codec.h"
#include "host/engine.h"

namespace {

class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override { host::engine::Get().Start(); }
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
    const host::Raster raster = host::engine::Get().Decode(path);
    ASSERT_EQ(raster.width(), e.width) << e.name;
    ASSERT_EQ(raster.height(), e.height) << e.name;
    EXPECT_TRUE(RasterBytes(raster) == EnginePixels(path)) << e.name;
    EXPECT_TRUE(raster.KnownOpaque()) << e.name;
    EXPECT_TRUE(host::engine::Get().DecodeStraight(path).has_value()) << e.name;
  }
}

// A JPEG whose data is spoilt part way, or cut short, would open grey past that point: neither
// the straight way nor the engine's loader opens it.
TEST_F(DecodeTest, SpoiltPhotosAreRefusedEitherWay) {
  const std::string good = Path("good.jpg"), spoilt = Path("spoilt.jpg"), cut = Path("cut.jpg");
  Photo(320, 240).jpegsave(good.c_str(), vips::VImage::option()->set("Q", 90));
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A marker amid the coded data: "premature end of data segment".
  std::string spoiltBytes = bytes;
  spoiltBytes.insert(spoiltBytes.size() / 2, "\xff\xd5");
  std::ofstream(spoilt, std::ios::binary) << spoiltBytes;
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

  EXPECT_FALSE(host::engine::Get().DecodeStraight(spoilt).has_value());
  EXPECT_THROW(host::engine::Get().Decode(spoilt), host::engine::Failure);

  EXPECT_FALSE(host::engine::Get().DecodeStraight(cut).has_value());
  EXPECT_THROW(host::engine::Get().Decode(cut), host::engine::Failure);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Where the first marker after the data of the JPEG's `scan`-th scan (from 1) begins, walking
// its segments; npos when it has fewer scans.
size_t MarkerAfterScan(const std::string& b, int scan) {
  size_t at = 2;
  while (at + 4 <= b.size() && b[at] == '\xff') {
    const auto marker = static_cast<uint8_t>(b[at + 1]);
    const size_t length = static_cast<uint8_t>(b[at + 2]) * 256 + static_cast<uint8_t>(b[at + 3]);
    at += 2 + length;
    if (marker != 0xDA) continue;
    // The coded data runs to the next marker that is neither a stuffed byte nor a restart.
    while (at + 1 < b.size() &&
           !(b[at] == '\xff' && b[at + 1] != 0 && (static_cast<uint8_t>(b[at + 1]) & 0xF8) != 0xD0))
      ++at;
    if (--scan == 0) return at;
  }
  return std::string::npos;
}

// The smallest JPEG of 12 bits a sample: one 8 x 8 block of grey, coded whole.
std::string TwelveBitJpeg() {
  std::string b = "\xff\xd8";
  b += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');  // quantisation
  b += std::string("\xff\xc1\x00\x0b\x0c\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  // DC and AC tables with one code each, "0": a difference of 0, and the end of the block.
  for (const char table : {'\x00', '\x10'})
    b += std::string("\xff\xc4\x00\x14", 4) + table + '\x01' + std::string(15, '\0') + '\0';
  b += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
  return b + "\x3f\xff\xd9";
}

// JPEGs whose every row's data is there open whatever their decoder warns of, with the pixels of
// the picture they hold; one whose data stops before its last row, or that the decoder cannot
// decode at all, is refused saying which. Each variant is made from one picture as a camera,
// a tool or a cut transfer leaves it, in colour (straight from the JPEG library), progressive,
// and grey (through the engine's loader).
TEST_F(DecodeTest, JpegsOpenWhenTheirDataIsWholeWhateverTheDecoderWarns) {
  const std::string damaged = "\" is damaged or incomplete.";
  // Two stray bytes before the first `marker` (after the first scan's data when `later`).
  const auto strayBefore = [](const char* marker, bool later) {
    return [marker, later](const std::string& b) {
      std::string e = b;
      e.insert(b.find(marker, later ? MarkerAfterScan(b, 1) : 0), std::string(2, '\0'));
      return e;
    };
  };
  const std::string jfif201("\xff\xe0\x00\x10JFIF\x00\x02\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  const struct {
    const char* name;
    bool progressiveOnly;
    std::function<std::string(const std::string&)> edit;
    std::string refused;  // "" when it opens
  } variants[] = {
      {"as written", false, [](const std::string& b) { return b; }, ""},
      {"JFIF revision 2.01", false,
       [&](const std::string& b) { return b.substr(0, 2) + jfif201 + b.substr(2); }, ""},
      {"2 stray bytes before the tables (0xc4)", false, strayBefore("\xff\xc4", false), ""},
      {"2 stray bytes before the quantisation (0xdb)", false, strayBefore("\xff\xdb", false), ""},
      {"2 stray bytes between scans (0xda)", true, strayBefore("\xff\xda", true), ""},
      {"no end marker", false, [](const std::string& b) { return b.substr(0, b.size() - 2); }, ""},
      {"no end marker, nor the last byte of its data", false,
       [](const std::string& b) { return b.substr(0, b.size() - 3); }, damaged},
      {"cut in half", false, [](const std::string& b) { return b.substr(0, b.size() / 2); },
       damaged},
      {"the last row's data cut", false,
       [](const std::string& b) { return b.substr(0, b.size() - 6); }, damaged},
      {"cut after the first scan", true,
       [](const std::string& b) { return b.substr(0, MarkerAfterScan(b, 1)); }, damaged},
      {"cut before the last scan", true,
       [](const std::string& b) { return b.substr(0, MarkerAfterScan(b, 9)); }, damaged},
  };
  const struct {
    const char* name;
    bool progressive, grey;
  } sources[] = {{"colour", false, false}, {"progressive", true, false}, {"grey", false, true}};
  for (const auto& source : sources) {
    const std::string original = Path("original.jpg");
    vips::VImage picture = Photo(160, 120);
    if (source.grey) picture = picture[0];
    picture.jpegsave(original.c_str(),
                     vips::VImage::option()->set("Q", 90)->set("interlace", source.progressive));
    const std::string expected = RasterBytes(host::engine::Get().Decode(original));
    const std::string bytes = FileBytes(original);
    for (const auto& v : variants) {
      if (v.progressiveOnly && !source.progressive) continue;
      const std::string what = std::string(source.name) + ", " + v.name;
      const std::string path = Path("variant.jpg");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << v.edit(bytes);
      std::string error;
      const std::optional<host::DecodedImage> read = host::ReadImageFile(path, &error);
      if (!v.refused.empty()) {
        EXPECT_FALSE(read.has_value()) << what;
        EXPECT_EQ(error, "\"" + path + v.refused) << what;
        EXPECT_FALSE(host::engine::Get().DecodeStraight(path).has_value()) << what;
        continue;
      }
      if (!read) {
        ADD_FAILURE() << what << ": " << error;
        continue;
      }
      EXPECT_TRUE(RasterBytes(read->pixels) == expected) << what;
      // A folder run reads a photo ahead the same way.
      EXPECT_EQ(host::engine::Get().DecodeStraight(path).has_value(), !source.grey) << what;
    }
  }
  const std::string twelve = Path("twelve.jpg");
  std::ofstream(twelve, std::ios::binary) << TwelveBitJpeg();
  std::string error;
  EXPECT_FALSE(host::ReadImageFile(twelve, &error).has_value());
  EXPECT_EQ(error, "\"" + twelve + "\" is not a picture the host can read.");
}

// Smooth noise, as a plasma fractal: every seed codes its last blocks differently.
vips::VImage Plasma(int w, int h, int seed) {
  std::vector<vips::VImage> bands;
  for (int b = 0; b < 3; ++b)
    bands.push_back(vips::VImage::gaussnoise(
                        w, h, vips::VImage::option()->set("seed", seed * 3 + b)->set("sigma", 30))
                        .gaussblur(6));
  return (vips::VImage::bandjoin(bands) * 4 - 384)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A JPEG cut short at its end opens only when the file itself held every row's data: lacking
// its end marker it opens with the whole file's pixels, and from the first cut that takes a bit
// the decoder needs (the last byte of its data holds the end of its last block) every larger cut
// is refused, whatever the content. The decoder fills data that is not there with zero bits; those
// had let some cuts open with their last blocks made up. An arithmetic-coded JPEG ends its data
// with zero bits left out on purpose, so without its end marker nothing tells it whole: refused
// from the first cut.
TEST_F(DecodeTest, CutJpegsOpenOnlyWithEveryRowsDataFromTheFileItself) {
  const std::string whole = Path("whole.jpg"), cut = Path("cut.jpg");
  struct Source {
    std::string name;
    bool progressive = false, grey = false;
    int seed = 0;      // 0: the photo-like picture
    size_t opens = 3;  // cuts 0 to opens - 1 lack no data
  };
  std::vector<Source> sources;
  for (const int seed : {0, 3, 5, 6}) {
    sources.push_back({"baseline", false, false, seed});
    sources.push_back({"progressive", true, false, seed});
    sources.push_back({"grey", false, true, seed});
  }
  sources.push_back({"arithmetic", false, false, -1, 1});
  for (const Source& source : sources) {
    const std::string what = source.name + ", seed " + std::to_string(source.seed);
    if (source.seed < 0) {
      std::ofstream(whole, std::ios::binary | std::ios::trunc)
          << FileBytes(std::string(VXM_FUZZ_SEEDS_DIR) + "/picture_reader/jpeg_arithmetic.jpg");
    } else {
      vips::VImage picture = source.seed == 0 ? Photo(160, 120) : Plasma(160, 120, source.seed);
      if (source.grey) picture = picture[0];
      picture.jpegsave(whole.c_str(),
                       vips::VImage::option()->set("Q", 90)->set("interlace", source.progressive));
    }
    const std::string bytes = FileBytes(whole);
    const std::string expected = RasterBytes(host::engine::Get().Decode(whole));
    for (size_t by = 0; by <= 8; ++by) {
      std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - by);
      std::string error;
      const std::optional<host::DecodedImage> read = host::ReadImageFile(cut, &error);
      EXPECT_EQ(read.has_value(), by < source.opens) << what << ", cut by " << by << ": " << error;
      if (read)
        EXPECT_TRUE(RasterBytes(read->pixels) == expected) << what << ", cut by " << by;
      else
        EXPECT_EQ(error, "\"" + cut + "\" is damaged or incomplete.") << what;
      // A folder run reading a colour photo ahead decides the same.
      EXPECT_EQ(host::engine::Get().DecodeStraight(cut).has_value(), read && !source.grey) << what;
    }
  }
}

// Pictures of floating-point samples, or integers of 32 bits or signed ones, show as their type
// means them, or are refused; none opens black. Each is orange (255, 165, 0) over blue, or grey, as
// ImageMagick or the engine wrote it, or by hand. PFM holds its values as they are shown
// (ImageMagick's reading), its rows from the bottom, the size of its scale multiplying them; float
// TIFF, Radiance and OpenEXR hold linear light (GIMP's reading of a float TIFF): orange is 255,
// 210, 0 once gamma-encoded, grey 0.5 is 187.
TEST_F(DecodeTest, FloatAndWideSamplesShowAsTheirTypeMeansThem) {
  const std::string notAPicture = "\" is not a picture the host can read.";
  const struct {
    const char* seed;
    host::Pixel top, bottom;
    std::string refused;  // "" when it opens
  } cases[] = {
      {"pfm_orange_over_blue.pfm", {255, 165, 0, 255}, {0, 0, 255, 255}, ""},
      {"pfm_big_endian_scale_2_orange_over_blue.pfm", {255, 165, 0, 255}, {0, 0, 255, 255}, ""},
      {"pfm_grey_half_over_quarter.pfm", {128, 128, 128, 255}, {64, 64, 64, 255}, ""},
      {"tiff_float32_orange_over_blue.tif", {255, 210, 0, 255}, {0, 0, 255, 255}, ""},
      {"tiff_float32_grey_half_over_quarter.tif", {187, 187, 187, 255}, {137, 137, 137, 255}, ""},
      {"tiff_float32_orange_half_transparent.tif", {255, 210, 0, 127}, {255, 210, 0, 127}, ""},
      {"hdr_orange_over_blue.hdr", {255, 210, 13, 255}, {13, 13, 255, 255}, ""},
      {"exr_orange_over_blue.exr", {255, 210, 0, 255}, {0, 0, 255, 255}, ""},
      // Unsigned 32-bit samples, which no float holds exactly, span their whole range.
      {"tiff_uint32_orange_over_blue.tif", {255, 165, 0, 255}, {0, 0, 255, 255}, ""},
      // Floats the engine has no reader for: whole files, but no picture the host can read.
      {"tiff_float16_orange_over_blue.tif", {}, {}, notAPicture},
      {"tiff_float64_orange_over_blue.tif", {}, {}, notAPicture},
      // Signed samples state no range they are shown from.
      {"tiff_int16_signed_orange_over_blue.tif", {}, {}, notAPicture},
  };
  const auto near = [](host::Pixel a, host::Pixel b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
           std::abs(a.a - b.a) <= 1;
  };
  const auto text = [](host::Pixel p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + " " +
           std::to_string(p.a);
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.seed);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << FileBytes(std::string(VXM_FUZZ_SEEDS_DIR) + "/picture_reader/" + c.seed);
    std::string error;
    const std::optional<host::DecodedImage> read = host::ReadImageFile(path, &error);
    if (!c.refused.empty()) {
      EXPECT_FALSE(read.has_value()) << c.seed;
      EXPECT_EQ(error, "\"" + path + c.refused) << c.seed;
      continue;
    }
    if (!read) {
      ADD_FAILURE() << c.seed << ": " << error;
      continue;
    }
    const host::Raster& r = read->pixels;
    ASSERT_EQ(r.width(), 4) << c.seed;
    ASSERT_EQ(r.height(), 4) << c.seed;
    EXPECT_PRED2(near, r.at(0, 0), c.top) << c.seed << ": " << text(r.at(0, 0));
    EXPECT_PRED2(near, r.at(3, 3), c.bottom) << c.seed << ": " << text(r.at(3, 3));
  }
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
    host::Raster raster = host::engine::Get().Decode(path);
    EXPECT_EQ(raster.KnownOpaque(), k.opaque) << k.name;
    EXPECT_TRUE(host::engine::Opaque(raster)) << k.name;
    EXPECT_FALSE(host::engine::Get().DecodeStraight(path).has_value()) << k.name;
  }
  host::Raster photo = host::engine::Get().Decode(Path("rgb.png"));
  photo.at(3, 3).a = 0;
  EXPECT_FALSE(photo.KnownOpaque());
  EXPECT_FALSE(host::engine::Opaque(photo));
}

}  // namespace
