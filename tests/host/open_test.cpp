#include <Magick++.h>

#include <functional>

#include "host/codec.h"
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

TEST_F(OpenTest, MissingOrBrokenFileOpensNothing) {
  host_.NewDocument(8, 8);
  EXPECT_EQ(host_.Open(TempPath("missing.png")), nullptr);
  EXPECT_TRUE(host_.LastOpenFailed());
  FILE* f = fopen(TempPath("junk.png").c_str(), "wb");
  fputs("not a picture at all", f);
  fclose(f);
  EXPECT_EQ(host_.Open(TempPath("junk.png")), nullptr);
  EXPECT_EQ(host_.Documents().size(), 1u);
}

}  // namespace
