#include <QByteArray>
#include <QDir>

#include "fuzz/psd_check.h"
#include "host/byte_io.h"
#include "host/codec.h"
#include "host/host_files.h"
#include "host/writers.h"
#include "host_fixture.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "readback.h"
#include "scripts/bridge.h"

namespace {

using host::Pixel;
using HostFilesTest = HostTest;

host::Layer MakeLayer(const std::string& name, int w, int h) {
  host::Layer l;
  l.name = name;
  l.pixels = host::Raster(w, h);
  return l;
}

// A document with every kind of thing the host's own file must keep.
host::Document Everything() {
  host::Document d = host::MakeDocument(60, 40, 0.9);
  d.resolution = 300;
  host::Layer art = MakeLayer("Art", 60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      art.pixels.at(x, y) = Pixel{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 6), 77,
                                  static_cast<uint8_t>((x * 7 + y) % 256)};
  art.opacity = 128;
  d.layers.push_back(art);
  host::Layer hidden = MakeLayer("Hidden", 60, 40);
  hidden.visible = false;
  hidden.pixels.Fill(Pixel{1, 2, 3, 255});
  d.layers.push_back(hidden);
  host::Layer name = MakeLayer("Name", 60, 40);
  name.pixels.at(10, 10) = Pixel{250, 250, 250, 255};  // stands for the rendered text
  name.text = host::TextStyle{"Jane Doe", "DejaVu-Serif", 28.5, Pixel{250, 250, 250, 255}, 4, 30};
  name.layerSet = "Lower third";
  d.layers.push_back(name);
  host::Layer strap = MakeLayer(std::string(300, 'S') + " \xE2\x80\x94 R\xC3\xA9porter", 60, 40);
  strap.text = host::TextStyle{"Reporter", "DejaVu-Sans", 12, Pixel{0, 0, 0, 255}, 4, 38};
  strap.layerSet = "Lower third";
  d.layers.push_back(strap);
  host::Layer logo = MakeLayer("Logo", 60, 40);
  logo.layerSet = "Bug";
  d.layers.push_back(logo);
  d.activeLayer = 1;
  d.alpha = host::Channel(60, 40, 0);
  for (int x = 0; x < 60; ++x) d.alpha->at(x, 5) = static_cast<uint8_t>(x * 4);
  d.guides = {host::Guide{false, 3, 2, 54, 36, 255, 0, 0, 100},
              host::Guide{true, 40, 4, 12, 8, 0, 0, 255, 50}};
  return d;
}

void ExpectSameLayers(const host::Document& a, const host::Document& b) {
  ASSERT_EQ(a.layers.size(), b.layers.size());
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const host::Layer &x = a.layers[i], &y = b.layers[i];
    EXPECT_EQ(x.name, y.name) << i;
    EXPECT_EQ(x.visible, y.visible) << x.name;
    EXPECT_EQ(x.opacity, y.opacity) << x.name;
    EXPECT_EQ(x.layerSet, y.layerSet) << x.name;
    EXPECT_TRUE(x.pixels.pixels() == y.pixels.pixels()) << x.name;
    ASSERT_EQ(x.isText(), y.isText()) << x.name;
    if (x.isText()) {
      EXPECT_EQ(x.text->text, y.text->text);
      EXPECT_EQ(x.text->font, y.text->font);
      EXPECT_EQ(x.text->size, y.text->size);
      EXPECT_EQ(x.text->color, y.text->color);
      EXPECT_EQ(x.text->x, y.text->x);
      EXPECT_EQ(x.text->y, y.text->y);
    }
  }
}

TEST_F(HostFilesTest, OwnDocumentsRoundTrip) {
  host::Document& d = host_.Add(Everything());
  const std::string path = TempPath("Promo, final.psd");
  std::string error;
  ASSERT_TRUE(host::SaveDocumentAs(d, path, &error)) << error;
  EXPECT_EQ(d.path, path);
  EXPECT_EQ(d.name, "Promo, final.psd");
  const host::Document saved = d;
  host_.Close(&d);

  host::Document* back = host_.Open(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 60);
  EXPECT_EQ(back->height, 40);
  EXPECT_EQ(back->resolution, 300);
  EXPECT_EQ(back->pixelAspect, 0.9);
  EXPECT_EQ(back->path, path);
  EXPECT_EQ(back->name, "Promo, final.psd");
  ExpectSameLayers(saved, *back);
  ASSERT_TRUE(back->alpha);
  EXPECT_EQ(back->alpha->values(), saved.alpha->values());
  EXPECT_EQ(back->guides, saved.guides);
  // It counts as saved, and its text layers are offered as before.
  EXPECT_EQ(getdocinfo({}).substr(0, 22), "60.0,40.0,300.0,RGB,Pr");
  EXPECT_EQ(gettxtlyr({}), "");  // both text layers sit in a layer set

  // Other readers skip the host's blocks and see the layers and the flattened picture.
  const readback::Picture p = readback::Read(path);
  EXPECT_EQ(p.width, 60);
  EXPECT_EQ(p.channels, 4);
  EXPECT_EQ(p.layers.front(), "Background");
  EXPECT_EQ(p.layers.back(), "Logo");
  EXPECT_EQ(p.pixels.at(20, 5).a, 80);  // the alpha channel
}

TEST_F(HostFilesTest, DocumentWithoutAlphaOrTextRoundTrips) {
  host::Document& d = host_.NewDocument(9, 7);
  d.layers[0].pixels.at(8, 6) = Pixel{0, 0, 0, 255};
  d.layers.push_back(MakeLayer("Empty", 9, 7));
  ASSERT_TRUE(host::SaveDocumentAs(d, TempPath("plain.psd")));
  const host::Document saved = d;
  host::Document* back = host_.Open(TempPath("plain.psd"));
  ASSERT_NE(back, nullptr);
  ExpectSameLayers(saved, *back);
  EXPECT_FALSE(back->alpha);
  EXPECT_TRUE(back->guides.empty());
  EXPECT_EQ(back->ChannelCount(), 3);
}

TEST_F(HostFilesTest, SaveAsIntoMissingFolderKeepsTheDocumentUnsaved) {
  host::Document& d = host_.NewDocument(9, 7);
  std::string error;
  EXPECT_FALSE(host::SaveDocumentAs(d, TempPath("nowhere/a.psd"), &error));
  EXPECT_EQ(error, "The folder for \"" + TempPath("nowhere/a.psd") + "\" does not exist.");
  EXPECT_TRUE(d.path.empty());
  EXPECT_EQ(d.name, "Untitled-1");
}

// A PSD with layers from another program opens with them.
TEST_F(HostFilesTest, OpensLayersOfOtherProgramsPsd) {
  std::vector<Magick::Image> images;
  // Not grey: the library would write a greyscale file, which opens flattened.
  Magick::Image merged(Magick::Geometry(8, 6), Magick::Color("orange"));
  Magick::Image red(Magick::Geometry(8, 6), Magick::Color("red"));
  red.label("Red plate");
  Magick::Image dot(Magick::Geometry(3, 2), Magick::Color("blue"));
  dot.label("Dot");
  dot.page(Magick::Geometry(3, 2, 4, 3));
  for (Magick::Image* i : {&merged, &red, &dot}) {
    i->depth(8);
    images.push_back(*i);
  }
  const std::string path = TempPath("other.psd");
  Magick::writeImages(images.begin(), images.end(), path);

  host::Document* d = host_.Open(path);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->layers.size(), 2u);
  EXPECT_EQ(d->layers[0].name, "Red plate");
  EXPECT_EQ(d->layers[1].name, "Dot");
  EXPECT_EQ(d->layers[1].pixels.at(5, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(d->layers[1].pixels.at(1, 1).a, 0);  // outside the layer's bounds
  EXPECT_EQ(d->activeLayer, 1);
}

// Whatever is cut off or spoilt, reading a PSD gives a document or nothing, and opening it
// gives a document, the flattened picture, or a failure.
TEST_F(HostFilesTest, BrokenPsdNeverBreaksTheReader) {
  host::Document d = Everything();
  const std::string bytes = host::EncodePsd(d, host::PsdOptions{true, true});
  ASSERT_TRUE(host::DecodePsd(bytes));
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
    bool damaged = false;
    EXPECT_FALSE(host::DecodePsd(std::string_view(bytes).substr(0, cut), &damaged)) << cut;
    EXPECT_EQ(damaged, cut >= 6) << cut;  // past the signature and version, a cut PSD
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string spoilt = bytes;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245 + 12345;
      spoilt[(seed >> 8) % spoilt.size()] = static_cast<char>(seed >> 24);
    }
    EXPECT_EQ(CheckPsdReader(spoilt), "") << round;
  }
  const std::string path = TempPath("cut.psd");
  ASSERT_TRUE(platform::WriteFileReplacing(path, bytes.substr(0, bytes.size() / 2)));
  const size_t before = host_.Documents().size();
  EXPECT_EQ(host_.Open(path), nullptr);
  EXPECT_EQ(host_.Documents().size(), before);
}

// A PSD header of the given size and channel count, with no colour data and no resources.
std::string PsdHeader(uint32_t w, uint32_t h, unsigned channels = 3) {
  host::ByteWriter out;
  out.Raw("8BPS");
  out.U16(1);
  out.Zeros(6);
  out.U16(channels);
  out.U32(h);
  out.U32(w);
  out.U16(8);
  out.U16(3);
  out.U32(0);
  out.U32(0);
  return std::move(out.bytes());
}

// Many layer records with empty bounds and no channel data on a wide document, then the
// flattened picture packed as tightly as it goes: a small file whose layers, each the
// document's size, would take gigabytes.
std::string ManyEmptyLayers(int count, int w = 30000, int h = 64) {
  host::ByteWriter out;
  out.Raw(PsdHeader(w, h));
  host::ByteWriter info;
  info.I16(count);
  for (int i = 0; i < count; ++i) {
    info.Zeros(16);  // bounds
    info.U16(0);     // no channels
    info.Raw("8BIMnorm");
    info.U8(255);
    info.Zeros(3);
    info.U32(12);
    info.Zeros(12);  // no mask, no blending ranges, an empty name
  }
  out.U32(static_cast<uint32_t>(info.size() + 4));
  out.U32(static_cast<uint32_t>(info.size()));
  out.Raw(info.bytes());
  out.U16(1);
  const std::vector<uint8_t> row(w, 0);
  std::string packed;
  host::PackBits(row.data(), row.size(), packed);
  for (int i = 0; i < 3 * h; ++i) out.U16(static_cast<unsigned>(packed.size()));
  for (int i = 0; i < 3 * h; ++i) out.Raw(packed);
  return std::move(out.bytes());
}

// Layers placed anywhere, and files that ask for more than they hold.
TEST_F(HostFilesTest, PsdLayersArePlacedOnlyInsideTheDocument) {
  // A 1 x 1 layer at row INT_MIN of a 1 x 1 document.
  const std::string intMin = QByteArray::fromHex(
                                 "38425053000100000000000000030000000100000001000800030000000000"
                                 "000000000000360000002e00018000000000000000800000010000000100010"
                                 "000000000033842494d6e6f726dff0000000000000000007f0000000000")
                                 .toStdString();
  // The host's own document with its "Art" layer moved 3 left and 2 up, partly off the canvas.
  host::Document d = Everything();
  std::string moved = host::EncodePsd(d, host::PsdOptions{true, true});
  // Bounds, channel count and four channel entries stand before a record's signature.
  const size_t art = moved.find("8BIMnorm", moved.find("8BIMnorm") + 8) - 16 - 2 - 4 * 6;
  host::ByteWriter bounds;
  for (int v : {-2, -3, 40 - 2, 60 - 3}) bounds.I32(v);
  moved.replace(art, 16, bounds.bytes());

  struct Case {
    const char* what;
    std::string bytes;
    bool opens, damaged;
    uint64_t oversizeLayers;  // rasters of the document's size beyond the host's limit, or 0
  };
  const Case cases[] = {
      {"layer at INT_MIN", intMin, true, false, 0},
      {"layer partly outside", moved, true, false, 0},
      // Within the host's limit, but far more layers than the file's bytes describe.
      {"40 empty layers", ManyEmptyLayers(40), false, true, 0},
      {"260 empty layers", ManyEmptyLayers(260), false, false, 260},
      {"32767 empty layers", ManyEmptyLayers(32767), false, false, 32767},
      {"header of 30000 x 30000", PsdHeader(30000, 30000) + std::string(4096, '\0'), false, false,
       1},
      {"greyscale",
       [] {
         std::string g = PsdHeader(4, 4, 1);
         g[25] = 1;  // mode: greyscale, left to the image library
         return g + std::string(64, '\0');
       }(),
       false, false, 0},
  };
  for (const Case& c : cases) {
    bool damaged = false;
    host::Oversize oversize;
    const std::optional<host::Document> doc = host::DecodePsd(c.bytes, &damaged, &oversize);
    EXPECT_EQ(doc.has_value(), c.opens) << c.what;
    EXPECT_EQ(damaged, c.damaged) << c.what;
    EXPECT_EQ(oversize.layers, c.oversizeLayers) << c.what;
    EXPECT_EQ(CheckPsdReader(c.bytes), "") << c.what;
  }
  const host::Document one = *host::DecodePsd(intMin);
  EXPECT_EQ(one.layers[0].pixels.at(0, 0).a, 0);
  const host::Document shifted = *host::DecodePsd(moved);
  EXPECT_EQ(shifted.layers[1].pixels.at(0, 0), d.layers[1].pixels.at(3, 2));
  EXPECT_EQ(shifted.layers[1].pixels.at(56, 37), d.layers[1].pixels.at(59, 39));
  EXPECT_EQ(shifted.layers[1].pixels.at(57, 38).a, 0);  // nothing came in from outside
}

// closewithsave and closewithsavealpha: the type named by the extension, with the alpha
// channel where the type holds one, and the document closed once its file is there.
TEST_F(HostFilesTest, CloseWithSaveWritesTheTypeOfTheExtension) {
  struct Case {
    const char* file;
    bool alpha;
    int channels;
    size_t layers;
  } cases[] = {
      {"a.png", true, 4, 0},   {"b.PNG", false, 3, 0}, {"c.jpg", true, 3, 0},
      {"d.jpeg", false, 3, 0}, {"e.tif", true, 4, 0},  {"f.tiff", false, 3, 0},
      {"g.tga", true, 4, 0},   {"h.bmp", false, 3, 0}, {"i.psd", true, 4, 2},
      {"j.psd", false, 3, 2},  {"k.pct", true, 4, 0},  {"l.pict", false, 3, 0},
  };
  host::Document& under = host_.NewDocument(4, 4);
  for (const Case& c : cases) {
    host::Document& d = host_.NewDocument(30, 20);
    d.layers.push_back(MakeLayer("Art", 30, 20));
    d.layers[1].pixels.Fill(Pixel{200, 30, 30, 255});
    d.alpha = host::Channel(30, 20, 255);
    d.alpha->at(0, 0) = 0;
    const std::string path = TempPath(c.file);
    if (c.alpha)
      closewithsavealpha({path});
    else
      closewithsave({path});
    EXPECT_EQ(host_.Front(), &under) << c.file;
    // Read back under a name the image library knows.
    const std::string ext = host::LowerExtension(path);
    std::string readable = path;
    if (ext == "pict") {
      readable = TempPath(std::string(c.file) + ".pct");
      QFile::copy(QString::fromStdString(path), QString::fromStdString(readable));
    }
    const readback::Picture p = readback::Read(readable);
    EXPECT_EQ(p.width, 30) << c.file;
    EXPECT_EQ(p.channels, c.channels) << c.file;
    EXPECT_EQ(p.layers.size(), c.layers) << c.file;
    EXPECT_NEAR(p.pixels.at(10, 10).r, 200, 8) << c.file;
    if (c.channels == 4) {
      EXPECT_EQ(p.pixels.at(0, 0).a, 0) << c.file;
    }
  }
}

TEST_F(HostFilesTest, CloseWithSaveThatFailsClosesTheDocumentUnsaved) {
  host::Document& under = host_.NewDocument(4, 4);
  for (const std::string& path : {TempPath("a.gif"), TempPath("missing/a.png"), std::string()}) {
    host_.NewDocument(4, 4);
    EXPECT_THROW(closewithsave({path}), platform::RuntimeError) << path;
    EXPECT_EQ(host_.Documents().size(), 1u) << path;
    EXPECT_EQ(host_.Front(), &under) << path;
  }
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
  host_.Close(&under);
  EXPECT_THROW(closewithsavealpha({TempPath("a.png")}), platform::RuntimeError);
}

TEST_F(HostFilesTest, OpenDocOpensOrRemembersTheFailure) {
  host::Document& d = host_.NewDocument(5, 3);
  d.layers[0].pixels.Fill(Pixel{10, 20, 30, 255});
  closewithsave({TempPath("still.tga")});
  opendoc({TempPath("still.tga")});
  ASSERT_EQ(host_.Documents().size(), 1u);
  EXPECT_FALSE(host_.LastOpenFailed());
  EXPECT_EQ(host_.Front()->name, "still.tga");
  EXPECT_EQ(host_.Front()->layers[0].pixels.at(4, 2), (Pixel{10, 20, 30, 255}));
  opendoc({TempPath("gone.tga")});
  EXPECT_TRUE(host_.LastOpenFailed());
  EXPECT_EQ(host_.Documents().size(), 1u);
}

}  // namespace
