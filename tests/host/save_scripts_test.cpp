#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "host/pixel_aspect.h"
#include "host_fixture.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "readback.h"
#include "scripts/bridge.h"

namespace {

using host::Pixel;

class SaveTest : public HostTest {
 protected:
  // White background under an "Art" layer: red left half, blue right half, a green band over
  // the top fifth. The alpha channel is opaque on the left half and clear on the right.
  host::Document& Fixture(int w, int h, double aspect, bool alpha = true) {
    host::Document& d = host_.NewDocument(w, h, aspect);
    host::Layer art;
    art.name = "Art";
    art.pixels = host::Raster(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        art.pixels.at(x, y) = y < h / 5   ? Pixel{0, 255, 0, 255}
                              : x < w / 2 ? Pixel{255, 0, 0, 255}
                                          : Pixel{0, 0, 255, 255};
    d.layers.push_back(std::move(art));
    if (alpha) {
      d.alpha = host::Channel(w, h, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) d.alpha->at(x, y) = 255;
    }
    d.guides.push_back(host::Guide{true, 0, 0, w, h, 255, 0, 255, 100});
    return d;
  }

  // Runs a save script through its wrapper with the parameter list its family takes.
  void Save(const std::string& script, const std::string& path, const std::string& family,
            const host::Document& d) {
    const std::string aspect = platform::FormatFixed(d.pixelAspect, 1);
    ScriptParams params;
    params.Append(platform::Variant(path));
    if (family == "DV") params.Append(platform::Variant(platform::FormatFixed(d.height, 1)));
    if (family != "SP") params.Append(platform::Variant(aspect));
    const scripts::ScriptInfo* info = scripts::FindByName(script);
    ASSERT_NE(info, nullptr) << script;
    info->run(params);
  }
};

bool Near(Pixel p, Pixel want, int tolerance = 24) {
  auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return close(p.r, want.r) && close(p.g, want.g) && close(p.b, want.b) && close(p.a, want.a);
}

std::string Show(Pixel p) {
  return platform::FormatInt(p.r) + "," + platform::FormatInt(p.g) + "," +
         platform::FormatInt(p.b) + "," + platform::FormatInt(p.a);
}

struct Family {
  const char* code;
  int frameW, frameH;  // 0: the document's own size
  std::vector<std::tuple<int, int, double>> sources;
};

const std::vector<Family>& Families() {
  using namespace host::aspect;
  static const std::vector<Family> families = {
      {"D1",
       720,
       486,
       {{720, 486, kNtsc}, {720, 540, kSquare}, {648, 486, kSquare}, {864, 486, kSquare}}},
      {"DV",
       720,
       480,
       {{720, 480, kNtsc},
        {720, 540, kSquare},
        {648, 486, kSquare},
        {720, 534, kSquare},
        {864, 480, kSquare}}},
      {"PAL", 720, 576, {{720, 576, kPal}, {768, 576, kSquare}, {1024, 576, kSquare}}},
      {"HD1", 960, 720, {{960, 720, kDvcproHd}, {1280, 720, kSquare}}},
      {"HD2", 1440, 1080, {{1440, 1080, kDvcproHd}, {1920, 1080, kSquare}}},
      {"SP", 0, 0, {{200, 120, kSquare}, {90, 60, kNtsc}}},
  };
  return families;
}

// Every one of the 72 scripts writes its type and depth at its frame, from each accepted size
// in turn, and leaves the document as it was.
TEST_F(SaveTest, EveryScriptWritesItsTypeAtItsFrame) {
  const struct {
    const char* word;
    const char* suffix;
    const char* ext;
    const char* format;
  } types[] = {{"Targa", "", "tga", "TGA"},  {"TIFF", "", "tif", "TIFF"},
               {"TIFF", "L", "tif", "TIFF"}, {"PICT", "", "pct", "PICT"},
               {"PSD", "", "psd", "PSD"},    {"BMP", "", "bmp", "BMP"}};
  int written = 0;
  for (const Family& f : Families()) {
    int turn = 0;
    for (const auto& t : types)
      for (int bits : {24, 32}) {
        // Each accepted size once, then the first (the cheapest) again.
        const size_t pick = static_cast<size_t>(turn++);
        const auto [w, h, aspect] = f.sources[pick < f.sources.size() ? pick : 0];
        host::Document& d = Fixture(w, h, aspect);
        const std::string script =
            std::string("Save") + t.word + platform::FormatInt(bits) + "bit" + f.code + t.suffix;
        const std::string path = TempPath(script + "." + t.ext);
        Save(script, path, f.code, d);
        const std::string what =
            script + " from " + platform::FormatInt(w) + " x " + platform::FormatInt(h);

        const readback::Picture p = readback::Read(path);
        const int fw = f.frameW ? f.frameW : w, fh = f.frameH ? f.frameH : h;
        EXPECT_EQ(p.format.substr(0, std::string(t.format).size()), t.format) << what;  // BMP3
        // Only the layered types carry layers, each at the frame.
        const bool layered = *t.suffix || std::string(t.word) == "PSD";
        const std::vector<std::string> layers =
            layered ? std::vector<std::string>{"Background", "Art"} : std::vector<std::string>{};
        EXPECT_EQ(p.layers, layers) << what;
        ASSERT_EQ(p.width, fw) << what;
        ASSERT_EQ(p.height, fh) << what;
        EXPECT_EQ(p.channels, bits == 32 ? 4 : 3) << what;
        const Pixel left = p.pixels.at(fw / 4, fh * 3 / 5);
        const Pixel right = p.pixels.at(fw * 3 / 4, fh * 3 / 5);
        const Pixel top = p.pixels.at(fw / 4, fh / 20);
        EXPECT_TRUE(Near(left, {255, 0, 0, 255})) << what << ": " << Show(left);
        EXPECT_TRUE(Near(right, {0, 0, 255, static_cast<uint8_t>(bits == 32 ? 0 : 255)}))
            << what << ": " << Show(right);
        EXPECT_TRUE(Near(top, {0, 255, 0, 255}, 40)) << what << ": " << Show(top);

        // Open, in front and unchanged.
        ASSERT_EQ(host_.Front(), &d) << what;
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        EXPECT_EQ(d.layers.size(), 2u);
        EXPECT_EQ(d.ChannelCount(), 4);
        EXPECT_EQ(d.guides.size(), 1u);
        host_.Close(&d);
        ++written;
      }
  }
  EXPECT_EQ(written, 72);
  // Nothing but the files themselves is left in the folder.
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden).size(), 72);
}

// NTSC DV from a 4:3 square picture: 486 lines at 720 wide, less four at the top and two at
// the bottom. A picture 648 wide keeps its lines, so the cut can be seen exactly.
TEST_F(SaveTest, DvCutsFourLinesAtTheTopAndTwoAtTheBottom) {
  host::Document& d = host_.NewDocument(648, 486);
  host::Raster& px = d.layers[0].pixels;
  auto paint = [&](int y, Pixel c) {
    for (int x = 0; x < 648; ++x) px.at(x, y) = c;
  };
  paint(3, {0, 255, 0, 255});
  paint(4, {0, 0, 255, 255});
  paint(483, {255, 255, 0, 255});
  paint(484, {0, 255, 0, 255});
  const std::string path = TempPath("dv.tga");
  Save("SaveTarga24bitDV", path, "DV", d);
  const readback::Picture p = readback::Read(path);
  ASSERT_EQ(p.height, 480);
  EXPECT_TRUE(Near(p.pixels.at(360, 0), {0, 0, 255, 255}, 2)) << Show(p.pixels.at(360, 0));
  EXPECT_TRUE(Near(p.pixels.at(360, 479), {255, 255, 0, 255}, 2)) << Show(p.pixels.at(360, 479));
}

// A layered TIFF and a PSD keep the layers by name, each at the frame, beside the flattened
// picture; a hidden layer is kept but not seen in the picture.
TEST_F(SaveTest, LayeredFilesKeepTheirLayersByName) {
  for (const char* script : {"SaveTIFF32bitD1L", "SavePSD32bitD1"}) {
    host::Document& d = Fixture(720, 540, 1.0);
    host::Layer hidden;
    hidden.name = "Hidden plate";
    hidden.pixels = host::Raster(720, 540, Pixel{255, 255, 0, 255});
    hidden.visible = false;
    d.layers.push_back(std::move(hidden));
    host::Layer title;
    title.name =
        "Titel \xC3\xBC"
        "ber";  // not plain ASCII
    title.pixels = host::Raster(720, 540);
    title.text = host::TextStyle{};
    title.layerSet = "Lower third";
    d.layers.push_back(std::move(title));
    const bool psd = std::string(script).find("PSD") != std::string::npos;
    const std::string path = TempPath(std::string(script) + (psd ? ".psd" : ".tif"));
    Save(script, path, "D1", d);

    std::vector<Magick::Image> images;
    Magick::readImages(&images, path);
    ASSERT_EQ(images.size(), 5u) << script;
    std::vector<std::string> names;
    for (size_t i = 1; i < images.size(); ++i) {
      names.push_back(images[i].label());
      EXPECT_EQ(images[i].columns(), 720u) << script;
      EXPECT_EQ(images[i].rows(), 486u) << script;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Art", "Hidden plate",
                                               "Titel \xC3\xBC"
                                               "ber"}))
        << script;
    const readback::Picture p = readback::Read(path);
    EXPECT_TRUE(Near(p.pixels.at(180, 300), {255, 0, 0, 255})) << script;  // not yellow
    host_.Close(&d);
  }
}

TEST_F(SaveTest, PictKeepsTheAlphaChannel) {
  // Odd widths and a picture narrow enough to be stored unpacked take other roads.
  for (int w : {1, 75, 301}) {
    host::Document& d = host_.NewDocument(w, 5);
    d.alpha = host::Channel(w, 5, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < w; ++x) {
        d.layers[0].pixels.at(x, y) = Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y * 50),
                                            static_cast<uint8_t>(x / 3 * 3), 255};
        d.alpha->at(x, y) = static_cast<uint8_t>((x + y) * 255 / (w + 4));
      }
    const std::string path = TempPath("a" + platform::FormatInt(w) + ".pct");
    Save("SavePICT32bitSP", path, "SP", d);
    const std::optional<readback::Pict> p = readback::ReadPict(path);
    ASSERT_TRUE(p) << w;
    EXPECT_EQ(p->components, 4);
    // The image library reads the same colours; the alpha is there for those who take it.
    Magick::Image m("PICT:" + path);
    ASSERT_EQ(m.columns(), static_cast<size_t>(w));
    host::Raster seen(w, 5);
    m.write(0, 0, m.columns(), m.rows(), "RGBA", Magick::CharPixel, seen.pixels().data());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel want = d.layers[0].pixels.at(x, y);
        ASSERT_EQ(p->pixels.at(x, y), (Pixel{want.r, want.g, want.b, d.alpha->at(x, y)}))
            << w << " at " << x << "," << y;
        const Pixel lib = seen.at(x, y);
        ASSERT_EQ((Pixel{lib.r, lib.g, lib.b, 255}), want) << w << " at " << x << "," << y;
      }
    host_.Close(&d);
  }
}

// A soft-edged title on a transparent document: a 32-bit file keeps the title's own colour
// under the alpha (no white fringe for a keyer), and at a resampled frame every type, flat or
// layered, holds one and the same flattened picture.
TEST_F(SaveTest, SoftEdgesKeepTheirColourAndEveryTypeHoldsOnePicture) {
  const Pixel navy{32, 43, 96, 255};
  host::Document& d = host_.NewDocument(720, 540);
  d.layers[0].pixels = host::Raster(720, 540);  // no background
  for (int y = 200; y < 340; ++y)
    for (int x = 100; x < 620; ++x) {
      const int edge = std::min({x - 100, 619 - x, y - 200, 339 - y});
      d.layers[0].pixels.at(x, y) =
          Pixel{navy.r, navy.g, navy.b, static_cast<uint8_t>(std::min(255, 16 + edge * 16))};
    }
  d.layers[0].pixels.at(360, 200).a = 128;
  d.alpha = host::Channel(720, 540);
  for (size_t i = 0; i < d.alpha->values().size(); ++i)
    d.alpha->values()[i] = d.layers[0].pixels.pixels()[i].a;

  // At the document's own size: the half-covered pixel as it was drawn.
  SaveTarga32bitSP({TempPath("sp.tga")});
  SaveTarga24bitSP({TempPath("sp24.tga")});
  EXPECT_EQ(readback::Read(TempPath("sp.tga")).pixels.at(360, 200), (Pixel{32, 43, 96, 128}));
  EXPECT_EQ(readback::Read(TempPath("sp24.tga")).pixels.at(360, 200), (Pixel{143, 149, 175, 255}));

  // At NTSC DV, resampled and cut: one picture in every type.
  const std::pair<const char*, const char*> types[] = {
      {"SaveTarga32bitDV", "tga"}, {"SaveTIFF32bitDV", "tif"}, {"SaveTIFF32bitDVL", "ltif"},
      {"SavePICT32bitDV", "pct"},  {"SavePSD32bitDV", "psd"},  {"SaveBMP32bitDV", "bmp"}};
  std::optional<host::Raster> first;
  for (const auto& [script, ext] : types) {
    const std::string path =
        TempPath(std::string(script) + "." + (std::string(ext) == "ltif" ? "tif" : ext));
    Save(script, path, "DV", d);
    const readback::Picture p = readback::Read(path);
    ASSERT_EQ(p.width, 720) << script;
    ASSERT_EQ(p.height, 480) << script;
    // Inside the soft edge the colour is the title's own wherever it is drawn at all.
    const Pixel edge = p.pixels.at(360, 183);
    EXPECT_GT(edge.a, 0) << script;
    EXPECT_LT(edge.a, 255) << script;
    EXPECT_TRUE(Near(edge, Pixel{32, 43, 96, edge.a}, 3)) << script << ": " << Show(edge);
    if (!first)
      first = p.pixels;
    else
      EXPECT_TRUE(p.pixels.pixels() == first->pixels()) << script;
  }

  // Over an opaque background the 32-bit colour is the 24-bit composite.
  host::Layer white;
  white.name = "Background";
  white.pixels = host::Raster(720, 540, Pixel{255, 255, 255, 255});
  d.layers.insert(d.layers.begin(), std::move(white));
  SaveTarga32bitSP({TempPath("bg.tga")});
  EXPECT_EQ(readback::Read(TempPath("bg.tga")).pixels.at(360, 200), (Pixel{143, 149, 175, 128}));
}

// The Targa extension area names the frame's pixel aspect as video standards state it.
TEST_F(SaveTest, TargaStatesThePixelAspect) {
  const struct {
    const char* script;
    const char* family;
    int w, h;
    double aspect;
    unsigned num, den;
  } cases[] = {{"SaveTarga24bitD1", "D1", 720, 486, host::aspect::kNtsc, 10, 11},
               {"SaveTarga24bitD1", "D1", 864, 486, host::aspect::kSquare, 40, 33},
               {"SaveTarga32bitPAL", "PAL", 720, 576, host::aspect::kPal, 59, 54},
               {"SaveTarga24bitHD2", "HD2", 1920, 1080, host::aspect::kSquare, 4, 3},
               {"SaveTarga24bitSP", "SP", 30, 20, 2.0, 2, 1},
               {"SaveTarga24bitSP", "SP", 30, 20, 1.0, 1, 1}};
  for (const auto& c : cases) {
    host::Document& d = host_.NewDocument(c.w, c.h, c.aspect);
    const std::string path = TempPath("aspect.tga");
    Save(c.script, path, c.family, d);
    const std::string bytes = readback::Slurp(path);
    // The footer points at the extension area; the ratio is 474 bytes into it.
    const size_t ext = static_cast<uint8_t>(bytes[bytes.size() - 26]) |
                       static_cast<uint8_t>(bytes[bytes.size() - 25]) << 8 |
                       static_cast<uint8_t>(bytes[bytes.size() - 24]) << 16;
    auto u16 = [&](size_t at) {
      return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) |
                                   static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    EXPECT_EQ(u16(ext + 474), c.num) << c.script << " " << c.w;
    EXPECT_EQ(u16(ext + 476), c.den) << c.script << " " << c.w;
    host_.Close(&d);
  }
}

// A document without an alpha channel gets an opaque one in a 32-bit file.
TEST_F(SaveTest, ThirtyTwoBitsWithoutAlphaChannelIsOpaque) {
  const std::pair<const char*, const char*> cases[] = {{"SaveTarga32bitSP", "tga"},
                                                       {"SaveBMP32bitSP", "bmp"},
                                                       {"SavePICT32bitSP", "pct"},
                                                       {"SaveTIFF32bitSP", "tif"}};
  for (const auto& [script, ext] : cases) {
    host::Document& d = Fixture(40, 30, 1.0, false);
    const std::string path = TempPath(std::string(script) + "." + ext);
    Save(script, path, "SP", d);
    const readback::Picture p = readback::Read(path);
    EXPECT_EQ(p.channels, 4) << script;
    EXPECT_EQ(p.pixels.at(30, 20).a, 255) << script;
    host_.Close(&d);
  }
}

// A picture that states no resolution opens at 72 pixels an inch and is written so: TIFF 72/1,
// PSD 72.0, BMP 2835 pixels a metre (28.35 a centimetre as the library gives it).
TEST_F(SaveTest, APictureThatStatesNoResolutionIsWrittenAt72) {
  const std::string png = TempPath("plain.png");
  Magick::Image plain(Magick::Geometry(40, 30), Magick::Color("red"));
  plain.magick("PNG");
  plain.write(png);
  ASSERT_EQ(readback::Slurp(png).find("pHYs"), std::string::npos);
  const struct {
    const char *script, *ext;
    double resolution;
  } cases[] = {{"SaveTIFF24bitSP", "tif", 72},
               {"SavePSD24bitSP", "psd", 72},
               {"SaveBMP24bitSP", "bmp", 28.35}};
  for (const auto& [script, ext, resolution] : cases) {
    opendoc({png});
    ASSERT_NE(host_.Front(), nullptr);
    EXPECT_EQ(host_.Front()->resolution, 72.0);
    const std::string path = TempPath(std::string("out.") + ext);
    Save(script, path, "SP", *host_.Front());
    EXPECT_EQ(readback::Read(path).resolution, resolution) << script;
    host_.Close(host_.Front());
  }
}

// A photo is written from its layer as it is; the file is the one its flattening gives.
TEST_F(SaveTest, APhotoIsWrittenAsItsFlatteningWouldBe) {
  const std::string photo = TempPath("photo.png");
  {
    host::Document& d = host_.NewDocument(333, 222);
    for (int y = 0; y < 222; ++y)
      for (int x = 0; x < 333; ++x)
        d.layers[0].pixels.at(x, y) = host::Pixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                  static_cast<uint8_t>(x ^ y), 255};
    closewithsave({photo});
  }
  std::string bytes[2];
  for (int known = 0; known < 2; ++known) {
    opendoc({photo});
    host::Raster& layer = host_.Front()->layers[0].pixels;
    ASSERT_TRUE(layer.KnownOpaque());
    if (!known) layer.pixels();  // a writable touch: no longer known to be opaque
    const std::string path = TempPath("out" + std::to_string(known) + ".jpg");
    closewithsave({path});
    bytes[known] = readback::Slurp(path);
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

TEST_F(SaveTest, FailedSavesRaiseAndLeaveNothing) {
  host::Document& d = Fixture(40, 30, 1.0);
  // No such folder: the bridge passes the host's words on unchanged.
  try {
    SaveTarga24bitSP({TempPath("missing/promo.tga")});
    FAIL() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The folder for \"" + TempPath("missing/promo.tga") + "\" does not exist.");
  }
  // The target is a folder: the rename fails after the picture was written to a temporary.
  ASSERT_TRUE(QDir(tmp_.path()).mkpath("busy.psd/inside"));
  EXPECT_THROW(SavePSD32bitSP({TempPath("busy.psd")}), platform::RuntimeError);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(TempPath("busy.psd/inside"))).isDir());
  // A file the user locked is not replaced.
  const std::string locked = TempPath("locked.tga");
  SaveTarga24bitSP({locked});
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  try {
    SaveTarga32bitSP({locked});
    FAIL() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + locked + "\" is locked, so it could not be replaced.");
  }
  EXPECT_EQ(readback::Read(locked).channels, 3);
  ASSERT_EQ(std::remove(locked.c_str()), 0);
  // A type that cannot hold the picture.
  host::Document& wide = host_.NewDocument(5000, 2);
  EXPECT_THROW(SavePICT24bitSP({TempPath("wide.pct")}), platform::RuntimeError);
  host_.Close(&wide);
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);
  EXPECT_EQ(host_.Front(), &d);
  // No document to save.
  host_.Close(&d);
  EXPECT_THROW(SaveBMP24bitSP({TempPath("none.bmp")}), platform::RuntimeError);
}

// A save over an existing file replaces it whole.
TEST_F(SaveTest, ReplacesAnExistingFile) {
  host::Document& d = Fixture(40, 30, 1.0);
  const std::string path = TempPath("promo.tga");
  SaveTarga32bitSP({path});
  d.layers[1].pixels.Fill(Pixel{0, 0, 0, 255});
  SaveTarga24bitSP({path});
  const readback::Picture p = readback::Read(path);
  EXPECT_EQ(p.channels, 3);
  EXPECT_EQ(p.pixels.at(5, 25), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
