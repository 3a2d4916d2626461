#include <Magick++.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/codec.h"
#include "host/decode_ahead.h"
#include "host/engine.h"
#include "host/writers.h"
#include "host_fixture.h"
#include "scripts/bridge.h"

namespace {

using OpenTest = HostTest;

// Writes a 6 x 4 picture, red left half and blue right half, in the given type.
void WriteSample(const std::string& path, const std::string& coder) {
  Magick::Image img(Magick::Geometry(6, 4), Magick::Color("blue"));
  img.fillColor(Magick::Color("red"));
  img.draw(Magick::DrawableRectangle(0, 0, 2, 3));
  img.magick(coder);
  img.depth(8);
  img.write(path);
}

TEST_F(OpenTest, OpensEveryCommonTypeAsOneLayer) {
  for (const char* ext : {"png", "jpg", "tif", "tga", "bmp", "psd"}) {
    const std::string path = TempPath(std::string("sample.") + ext);
    std::string coder = ext;
    for (char& c : coder) c = static_cast<char>(toupper(c));
    if (coder == "JPG") coder = "JPEG";
    WriteSample(path, coder);
    host::Document* d = host_.Open(path);
    ASSERT_NE(d, nullptr) << ext;
    EXPECT_FALSE(host_.LastOpenFailed());
    EXPECT_EQ(d->width, 6) << ext;
    EXPECT_EQ(d->height, 4) << ext;
    EXPECT_EQ(d->layers.size(), 1u) << ext;
    EXPECT_EQ(d->path, path);
    EXPECT_EQ(d->name, std::string("sample.") + ext);
    const host::Pixel left = d->layers[0].pixels.at(0, 1);
    const host::Pixel right = d->layers[0].pixels.at(5, 1);
    EXPECT_GT(left.r, 200) << ext;
    EXPECT_LT(left.b, 60) << ext;
    EXPECT_GT(right.b, 200) << ext;
    EXPECT_EQ(getdocinfo({}).substr(0, 8), "6.0,4.0,") << ext;
  }
}

// Pictures in other colour kinds open as 8-bit RGB with their transparency: grey with alpha,
// 16 bits a channel, CMYK.
TEST_F(OpenTest, OpensOtherColourKindsAsRgb) {
  struct Kind {
    const char* name;
    std::function<void(Magick::Image&)> make;
    bool grey;
    int rightAlpha;  // the transparency of the right half
  };
  const std::vector<Kind> kinds = {
      {"grey-alpha.png",
       [](Magick::Image& i) {
         i.type(Magick::GrayscaleMatteType);
         i.draw(Magick::DrawableColor(5, 0, Magick::FloodfillMethod));
       },
       true, -1},
      {"sixteen.png", [](Magick::Image& i) { i.depth(16); }, false, 255},
      {"cmyk.jpg", [](Magick::Image& i) { i.colorSpace(Magick::CMYKColorspace); }, false, 255},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Magick::Image img(Magick::Geometry(6, 4), Magick::Color("blue"));
    img.fillColor(Magick::Color("red"));
    img.draw(Magick::DrawableRectangle(0, 0, 2, 3));
    if (k.rightAlpha < 0) {
      // The right half fully transparent.
      img.matte(true);
      img.fillColor(Magick::Color("transparent"));
      img.draw(Magick::DrawableRectangle(3, 0, 5, 3));
    }
    k.make(img);
    const std::string path = TempPath(k.name);
    img.write(path);
    host::Document* d = host_.Open(path);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->width, 6);
    const host::Pixel left = d->layers[0].pixels.at(0, 1), right = d->layers[0].pixels.at(5, 1);
    EXPECT_EQ(left.a, 255);
    if (k.grey) {
      EXPECT_EQ(left.r, left.g);
      EXPECT_EQ(left.g, left.b);
      EXPECT_EQ(right.a, 0);
    } else {
      // CMYK goes through a colour profile, so its blue is a printer's blue.
      EXPECT_GT(left.r, 200);
      EXPECT_LT(left.g, 60);
      EXPECT_GT(right.b, right.r + 80);
      EXPECT_GT(right.b, right.g + 80);
      EXPECT_EQ(right.a, 255);
    }
  }
}

// A 32 x 16 picture, blue with a red 8 x 8 block in its top left corner.
Magick::Image MarkedPicture() {
  Magick::Image img(Magick::Geometry(32, 16), Magick::Color("blue"));
  img.fillColor(Magick::Color("red"));
  img.draw(Magick::DrawableRectangle(0, 0, 7, 7));
  img.depth(8);
  img.quality(100);
  return img;
}

// A JPEG of the marked picture whose EXIF block states the orientation, as a camera's does
// (0: no EXIF block at all).
void WriteCameraJpeg(const std::string& path, int orientation) {
  Magick::Image img = MarkedPicture();
  img.magick("JPEG");
  Magick::Blob blob;
  img.write(&blob);
  std::string jpeg(static_cast<const char*>(blob.data()), blob.length());
  if (orientation) {
    // APP1 "Exif": a big-endian TIFF header and one directory holding the orientation tag.
    const std::string exif = std::string(
                                 "\xFF\xE1\x00\x22"
                                 "Exif\0\0"
                                 "MM\0\x2A\0\0\0\x08",
                                 18) +
                             std::string(
                                 "\0\x01"
                                 "\x01\x12\0\x03\0\0\0\x01\0",
                                 11) +
                             static_cast<char>(orientation) +
                             std::string(
                                 "\0\0"
                                 "\0\0\0\0",
                                 6);
    jpeg.insert(2, exif);
  }
  std::ofstream(path, std::ios::binary) << jpeg;
}

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Which corner of the opened document is red (the others blue), at its expected size.
void ExpectRedCorner(const host::Document* d, int width, int height, Corner red) {
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->width, width);
  ASSERT_EQ(d->height, height);
  const host::Raster& p = d->layers[0].pixels;
  const std::pair<int, int> centres[] = {
      {3, 3}, {width - 4, 3}, {3, height - 4}, {width - 4, height - 4}};
  for (int c = 0; c < 4; ++c) {
    const host::Pixel px = p.at(centres[c].first, centres[c].second);
    if (c == red)
      EXPECT_TRUE(px.r > 200 && px.b < 60) << "corner " << c << " should be red";
    else
      EXPECT_TRUE(px.b > 200 && px.r < 60) << "corner " << c << " should be blue";
  }
}

// A photo stored on its side or mirrored, as cameras store them, opens upright at its upright
// size; a file that states no orientation opens as it is stored, and so does a Targa stored
// from the bottom (ImageMagick's loader names that row order an orientation).
TEST_F(OpenTest, PhotosOpenUprightByTheirStatedOrientation) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    bool onSide;
    Corner red;
  };
  std::vector<Case> cases;
  const Corner redAt[] = {kTopLeft, kTopLeft,  kTopRight,    kBottomRight, kBottomLeft,
                          kTopLeft, kTopRight, kBottomRight, kBottomLeft};
  for (int o = 0; o <= 8; ++o)
    cases.push_back({"camera" + std::to_string(o) + ".jpg",
                     [o](const std::string& path) { WriteCameraJpeg(path, o); }, o >= 5, redAt[o]});
  auto magick = [](const char* coder, Magick::OrientationType orientation) {
    return [=](const std::string& path) {
      Magick::Image img = MarkedPicture();
      img.orientation(orientation);
      img.magick(coder);
      img.write(path);
    };
  };
  cases.push_back({"side.tif", magick("TIFF", Magick::RightTopOrientation), true, kTopRight});
  cases.push_back({"plain.tif", magick("TIFF", Magick::UndefinedOrientation), false, kTopLeft});
  cases.push_back({"plain.png", magick("PNG", Magick::UndefinedOrientation), false, kTopLeft});
  cases.push_back({"bottom-up.tga", magick("TGA", Magick::UndefinedOrientation), false, kTopLeft});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    c.write(path);
    ExpectRedCorner(host_.Open(path), c.onSide ? 16 : 32, c.onSide ? 32 : 16, c.red);
  }

  // Saved and opened again, the upright photo is not turned a second time: the files the host
  // writes state no orientation, or the upright one.
  for (const char* saved : {"saved.jpg", "saved.tif", "saved.png"}) {
    SCOPED_TRACE(saved);
    ASSERT_NE(host_.Open(TempPath("camera6.jpg")), nullptr);
    closewithsave({TempPath(saved)});
    ExpectRedCorner(host_.Open(TempPath(saved)), 16, 32, kTopRight);
  }
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A seed file of the fuzz targets: the hostile files are kept there.
std::string SeedBytes(const std::string& name) {
  std::ifstream in(std::string(VXM_FUZZ_SEEDS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// PNMs open down to the least data their header allows: a plain one's values each a digit with
// one space between, a bitmap's digits without; comments may stand between the header's fields.
// A PAM, whose header the host reads too, opens with the data its keywords state.
TEST_F(OpenTest, PnmsOpenWithTheDataTheirHeaderStates) {
  using std::string_literals::operator""s;
  const struct {
    const char* name;
    std::string bytes;
    int width;
    host::Pixel last;
  } cases[] = {
      {"bits.pbm", "P1 3 1\n010", 3, {255, 255, 255, 255}},
      {"grey.pgm", "P2\n# by hand\n2 # wide\n1 9\n9 0", 2, {0, 0, 0, 255}},
      {"plain.ppm", "P3 2 1 255\n255 0 0 0 0 255", 2, {0, 0, 255, 255}},
      {"raw.ppm", "P6 2 1 255\n\xFF\0\0\0\0\xFF"s, 2, {0, 0, 255, 255}},
      // A PAM's keywords in any letter case, a comment and its tuple type among them.
      {"tuples.pam",
       "P7\n# by hand\nwidth 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
       "\xFF\0\0\xFF\0\0\xFF\x80"s,
       2,
       {0, 0, 255, 128}},
  };
  for (const auto& c : cases) {
    const std::string path = TempPath(c.name);
    Write(path, c.bytes);
    std::string error;
    host::Document* d = host_.Open(path, &error);
    ASSERT_NE(d, nullptr) << c.name << ": " << error;
    EXPECT_EQ(d->width, c.width) << c.name;
    EXPECT_EQ(d->height, 1) << c.name;
    EXPECT_EQ(d->layers[0].pixels.at(c.width - 1, 0), c.last) << c.name;
  }
}

// Every file that does not open says which file and what is wrong with it, in plain words,
// and opens nothing; a script caller is told nothing (it asks whether the open failed).
TEST_F(OpenTest, FilesThatDoNotOpenSayWhy) {
  host_.NewDocument(8, 8);
  for (const char* coder : {"PNG", "JPEG", "TIFF"}) {
    const std::string whole = TempPath(std::string("whole.") + coder);
    WriteSample(whole, coder);
    std::string bytes = Bytes(whole);
    bytes.resize(bytes.size() / 2);
    Write(TempPath(std::string("cut.") + coder), bytes);
  }
  // A photo on its side cut short fails the same way as one stored upright.
  WriteCameraJpeg(TempPath("camera.jpg"), 6);
  const std::string camera = Bytes(TempPath("camera.jpg"));
  Write(TempPath("cut-camera.jpg"), camera.substr(0, camera.size() - 100));
  // Its data stops early but the file ends as a JPEG does: the decoder only warns of it.
  Write(TempPath("stopped.jpg"), SeedBytes("picture_reader/jpeg_data_stops_early.jpg"));
  // Packed data whose header claims gigabytes unpacked, named as a photo.
  Write(TempPath("packed.jpg"), SeedBytes("picture_reader/packed_claims_4gb"));
  // PNMs and PAMs whose header states no whole picture, or more data than the file holds: the
  // engine would take a missing height as 1 and fill the rest (the first took 15 s). And a whole
  // TIFF of a kind the engine does not read.
  for (const char* seed : {"pnm_plain_width_only.ppm", "pnm_bitmap_width_then_stray_bytes.pbm",
                           "pnm_zero_size.pgm", "pnm_data_stops_early.ppm", "pam_without_width.pam",
                           "pam_data_stops_early.pam", "tiff_float16_orange_over_blue.tif"})
    Write(TempPath(seed), SeedBytes(std::string("picture_reader/") + seed));
  // Pictures of linear light cut short: named by their signatures alone.
  for (const char* seed : {"exr_orange_over_blue.exr", "hdr_orange_over_blue.hdr"}) {
    const std::string floats = SeedBytes(std::string("picture_reader/") + seed);
    Write(TempPath(std::string("cut-") + seed), floats.substr(0, floats.size() / 2));
  }
  Write(TempPath("notes.txt"), "not a picture at all\n");
  Write(TempPath("notes.png"), "not a picture at all\n");
  Write(TempPath("empty.jpg"), "");
  // Shorter than the signature it begins like.
  Write(TempPath("riff.webp"), "RIFF");
  host::Document sample = host::MakeDocument(40, 30);
  const std::string psd = host::EncodePsd(sample, host::PsdOptions{true, true});
  Write(TempPath("cut.psd"), psd.substr(0, psd.size() - 100));
  ASSERT_TRUE(QDir(tmp_.path()).mkpath("Stills.png"));
  Write(TempPath("private.png"), Bytes(TempPath("whole.PNG")));
  ASSERT_EQ(chmod(TempPath("private.png").c_str(), 0), 0);

  const std::string damaged = "\" is damaged or incomplete.";
  const std::pair<std::string, std::string> cases[] = {
      {"cut.PNG", damaged},
      {"cut.JPEG", damaged},
      {"cut.TIFF", damaged},
      {"cut.psd", damaged},
      {"cut-camera.jpg", damaged},
      {"stopped.jpg", damaged},
      {"empty.jpg", damaged},
      {"pnm_plain_width_only.ppm", damaged},
      {"pnm_bitmap_width_then_stray_bytes.pbm", damaged},
      {"pnm_zero_size.pgm", damaged},
      {"pnm_data_stops_early.ppm", damaged},
      // A PAM's header is read as a PNM's is.
      {"pam_without_width.pam", damaged},
      {"pam_data_stops_early.pam", damaged},
      // Whole, but of half floats, which the engine does not read.
      {"tiff_float16_orange_over_blue.tif", "\" is not a picture the host can read."},
      {"cut-exr_orange_over_blue.exr", damaged},
      {"cut-hdr_orange_over_blue.hdr", damaged},
      {"packed.jpg", "\" is not a picture the host can read."},
      {"notes.txt", "\" is not a picture the host can read."},
      {"notes.png", "\" is not a picture the host can read."},
      {"riff.webp", "\" is not a picture the host can read."},
      {"Stills.png", "\" is a folder."},
      {"gone.png", "\" does not exist."},
      {"private.png", "\" cannot be read: no permission."},
  };
  // Each file also as a folder run opens it: told beforehand that it comes next.
  for (const bool ahead : {false, true})
    for (const auto& [name, words] : cases) {
      if (name == "private.png" && geteuid() == 0) continue;  // root reads any file
      const std::string path = TempPath(name);
      if (ahead) host_.ReadAhead({path, TempPath("cut-camera.jpg"), TempPath("cut.JPEG")});
      std::string error;
      EXPECT_EQ(host_.Open(path, &error), nullptr) << name;
      EXPECT_EQ(error, "\"" + path + words);
      EXPECT_TRUE(host_.LastOpenFailed());
      opendoc({path});  // raises nothing
      EXPECT_TRUE(host_.LastOpenFailed());
    }
  EXPECT_EQ(host_.Documents().size(), 1u);
}

// A photo decoded ahead opens as the file is when it is opened: the same picture as without
// reading ahead, and a newer one when the file was saved over meanwhile.
TEST_F(OpenTest, PhotosReadAheadOpenAsTheFileIsThen) {
  const std::string photo = TempPath("photo.jpg"), other = TempPath("other.jpg");
  WriteSample(photo, "JPEG");
  host::Document* plain = host_.Open(photo);
  ASSERT_NE(plain, nullptr);
  const host::Raster expected = plain->layers[0].pixels;

  host_.ReadAhead({photo});
  const host::Document* read = host_.Open(photo);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->layers[0].pixels.pixels() == expected.pixels());
  EXPECT_EQ(read->resolution, plain->resolution);

  // Saved over after it was read ahead: a new file renamed into place, as every save is.
  host_.ReadAhead({photo});
  Magick::Image green(Magick::Geometry(6, 4), Magick::Color("green"));
  green.magick("JPEG");
  green.write(other);
  ASSERT_EQ(std::rename(other.c_str(), photo.c_str()), 0);
  const host::Document* replaced = host_.Open(photo);
  ASSERT_NE(replaced, nullptr);
  EXPECT_GT(replaced->layers[0].pixels.at(0, 1).g, 100);
  EXPECT_LT(replaced->layers[0].pixels.at(0, 1).r, 60);
}

// Photos are read ahead only as long as the pictures held stay within the budget: the two small
// ones are, the large one, which alone would pass it, is read when it is opened.
TEST_F(OpenTest, PhotosAreReadAheadOnlyWithinTheBudget) {
  const std::string small1 = TempPath("small1.jpg"), large = TempPath("large.jpg"),
                    small2 = TempPath("small2.jpg");
  for (const auto& [path, size] :
       {std::pair{small1, "60x40"}, {large, "120x80"}, {small2, "60x40"}}) {
    Magick::Image photo(Magick::Geometry(size), Magick::Color("orange"));
    photo.magick("JPEG");
    photo.write(path);
  }
  host::DecodeAhead ahead(2, 2 * 60 * 40 * sizeof(host::Pixel));
  // Three runs: pictures taken, or let go unread, no longer count.
  for (int run = 0; run < 3; ++run) {
    ahead.Expect({small1, large, small2});
    if (run == 1) {
      ahead.Expect({});
      continue;
    }
    EXPECT_TRUE(ahead.Take(small1)) << run;
    EXPECT_FALSE(ahead.Take(large)) << run;
    EXPECT_TRUE(ahead.Take(small2)) << run;
  }
}

// While a folder run converts photos ahead the engine keeps to one thread and computes on the
// caller's; the pictures it reads itself (a PNG, a TIFF, a GIF, made by ImageMagick with detail
// everywhere) come as they do on all its threads.
TEST_F(OpenTest, PicturesReadOnOneThreadAreThoseReadOnAll) {
  for (const char* name : {"plasma.png", "plasma.tif", "plasma.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = TempPath(name);
    Magick::Image picture("301x203", "white");
    picture.read("plasma:fractal");
    picture.write(path);
    host::engine::Get().SetThreads(1);
    const std::optional<host::DecodedImage> one = host::ReadImageFile(path);
    host::engine::Get().SetThreads(0);
    const std::optional<host::DecodedImage> all = host::ReadImageFile(path);
    ASSERT_TRUE(one && all);
    EXPECT_EQ(one->pixels.width(), 301);
    EXPECT_TRUE(one->pixels.pixels() == all->pixels.pixels());
  }
}

// More files than threads are worked on ahead, each in its turn; one taken before its turn came
// is read there and then. Every file is taken, in the order expected, with its own picture.
TEST_F(OpenTest, FilesBeyondTheThreadsAreTakenEachWithItsPicture) {
  const int files = 3 * host::DecodeAhead::MachineThreads();
  std::vector<platform::ComingFile> coming;
  for (int i = 0; i < files; ++i) {
    const std::string path = TempPath("photo" + std::to_string(i) + ".jpg");
    Magick::Image photo(Magick::Geometry(std::to_string(40 + i) + "x30"), Magick::Color("orange"));
    photo.magick("JPEG");
    photo.write(path);
    coming.emplace_back(path);
  }
  host::DecodeAhead ahead(files);
  for (int i = 0; i < files; ++i) {
    ahead.Expect({coming.begin() + i, coming.end()});
    const std::optional<host::Ahead> taken = ahead.Take(coming[static_cast<size_t>(i)].path);
    ASSERT_TRUE(taken) << i;
    EXPECT_EQ(taken->picture.pixels.width(), 40 + i);
  }
}

// A file whose header promises more pixels than the host holds is refused from its header,
// naming the size, before any raster is made: a complete file would take gigabytes.
TEST_F(OpenTest, PicturesBeyondTheLimitAreRefusedNamingTheirSize) {
  const std::string beyond =
      " are more than the 268,435,456 pixels (16384 x 16384) the host holds.";
  const struct {
    const char* seed;
    const char* name;
    std::string words;
  } cases[] = {
      {"picture_reader/jpeg_header_60000_square.jpg", "bomb.jpg", "60000 x 60000 pixels" + beyond},
      {"picture_reader/png_header_60000_square.png", "bomb.png", "60000 x 60000 pixels" + beyond},
      // The types the engine reads through ImageMagick, whose own limits are not the host's.
      {"picture_reader/targa_header_60000_square.tga", "bomb.tga", "60000 x 60000 pixels" + beyond},
      {"picture_reader/bmp_header_60000_square.bmp", "bomb.bmp", "60000 x 60000 pixels" + beyond},
      {"picture_reader/pict_header_30000_square.pct", "bomb.pct", "30000 x 30000 pixels" + beyond},
      // A PAM, which the engine reads through ImageMagick, from the header the host reads.
      {"picture_reader/pam_header_99999_square.pam", "bomb.pam", "99999 x 99999 pixels" + beyond},
      {"psd_reader/30000_square_three_empty_layers.psd", "bomb.psd",
       "30000 x 30000 pixels" + beyond},
      // Every layer is a raster of the document's size, an empty one too.
      {"psd_reader/257_empty_layers_of_1024_square.psd", "layers.psd",
       "257 layers of 1024 x 1024 pixels" + beyond},
  };
  for (const auto& c : cases) {
    const std::string path = TempPath(c.name);
    Write(path, SeedBytes(c.seed));
    host_.ReadAhead({path});  // as a folder run opens it: nothing is made ahead either
    std::string error;
    EXPECT_EQ(host_.Open(path, &error), nullptr) << c.name;
    EXPECT_EQ(error, "\"" + path + "\" is too large to open: " + c.words);
    EXPECT_TRUE(host_.LastOpenFailed());
  }
  EXPECT_TRUE(host_.Documents().empty());
}

// Under the host's limit a picture opens whatever its type. The engine reads Targa, BMP, PICT and
// the PSDs the host cannot take apart through ImageMagick, whose system policy refuses more than
// 16000 pixels a side (and more than 128 megapixels, tried in the program: a 12000 x 12000
// Targa is too slow for a test).
TEST_F(OpenTest, PicturesUnderTheLimitOpenWhateverImageMagicksOwnLimits) {
  const auto flat = [](std::string (*encode)(const host::FlatPicture&)) {
    return [encode](const std::string& path, int w, int h) {
      host::FlatPicture picture;
      picture.pixels = host::Raster(w, h, host::Pixel{40, 120, 200, 255});
      picture.pixels.at(w - 1, h - 1) = host::Pixel{250, 10, 10, 255};
      Write(path, encode(picture));
    };
  };
  const struct {
    const char* name;
    std::function<void(const std::string&, int, int)> write;
    int width, height;
  } cases[] = {
      {"wide.tga", flat(host::EncodeTarga), 17000, 40},
      {"tall.tga", flat(host::EncodeTarga), 40, 17000},
      {"wide.bmp", flat(host::EncodeBmp), 17000, 40},
      {"wide.psd",
       [](const std::string& path, int w, int h) {
         // 16 bits a channel: not a PSD the host takes apart itself.
         Magick::Image img(Magick::Geometry(w, h), Magick::Color("#2878c8"));
         img.pixelColor(w - 1, h - 1, Magick::Color("#fa0a0a"));
         img.depth(16);
         img.magick("PSD");
         img.write(path);
       },
       17000, 40},
  };
  for (const auto& c : cases) {
    const std::string path = TempPath(c.name);
    c.write(path, c.width, c.height);
    std::string error;
    host::Document* d = host_.Open(path, &error);
    ASSERT_NE(d, nullptr) << c.name << ": " << error;
    EXPECT_EQ(d->width, c.width) << c.name;
    EXPECT_EQ(d->height, c.height) << c.name;
    const host::Raster& r = d->layers[0].pixels;
    EXPECT_EQ(r.at(0, 0).b, 200) << c.name;
    EXPECT_EQ(r.at(c.width - 1, c.height - 1).r, 250) << c.name;
    host_.Close(d);
  }
}

}  // namespace
