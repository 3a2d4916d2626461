/*
 * Runs the grid scripts against an in-memory image host and checks the documents they leave
 * behind. A test packs fourteen integers into script parameters, calls a script by function or by
 * looked-up name, then reads the front document for size, pixels, layers and guides. The scripts
 * take no host argument: they reach it through the script engine set with
 * platform::SetScriptEngine, so that pointer must name a live host whenever one runs. Grid lines
 * are kept as guides apart from the layers, so tests that probe them first draw them over a
 * composited copy.
 */
#include "host/guides.h"
#include "host_fixture.h"
#include "platform/text.h"
#include "scripts/bridge.h"

namespace {

using GridScriptTest = HostTest;
using host::Pixel;

// The fourteen grid integers: bug off, grid green at full opacity, box red.
ScriptParams Settings(std::vector<int32_t> v = {0, 0, 0, 0, 0, 0, 255, 0, 0, 100, 0, 255, 0, 100}) {
  // Order in the list is the whole contract, as the values carry no names. By the cases below: bug
  // switch, x, y, width, height, mode (0 grid, 1 box, 2 both), box red, green, blue and opacity,
  // then grid red, green, blue and opacity.
  ScriptParams p;
  for (int32_t x : v) p.Append(platform::Variant(x));
  return p;
}

// The picture with its guides, as the host's view shows it.
host::Raster Shown(const host::Document& d) {
  // The guides are drawn on the composited raster, not on the document, so a probe sees the lines
  // while the layers stay as the script left them.
  host::Raster r = host::Composite(d);
  host::DrawGuides(r, d.guides);
  return r;
}

// Table-driven: each row gets its own host, prepared as its kind needs, and the script is found by
// name, so the name lookup is tested along with the format.
TEST_F(GridScriptTest, EveryScriptGivesItsFormat) {
  // kind: n new document, c one-layer conversion, m multi-layer conversion, s still (from the
  // frame given).
  struct Row {
    const char* name;
    char kind;
    int w, h;
    const char* aspect;
    // Only the still rows set these. The other kinds leave them 0, and the loop never reads them
    // there.
    int frameW = 0, frameH = 0;
  };
  const std::vector<Row> rows = {
      {"d1spsg", 'n', 720, 540, "1.0"},
      {"d1smsg", 'n', 648, 486, "1.0"},
      {"dvwspsg", 'n', 864, 480, "1.0"},
      {"palspsg", 'n', 768, 576, "1.0"},
      {"palwspsg", 'n', 1024, 576, "1.0"},
      {"hdasg", 'n', 1280, 720, "1.0"},
      {"hdasdsg", 'n', 1280, 720, "1.0"},
      {"hdbsg", 'n', 1920, 1080, "1.0"},
      {"hdbsdsg", 'n', 1920, 1080, "1.0"},
      {"dvsg", 'n', 720, 480, "0.9"},
      {"dvwsg", 'n', 720, 480, "1.2"},
      {"d1sg", 'n', 720, 486, "0.9"},
      {"palsg", 'n', 720, 576, "1.1"},
      {"palwsg", 'n', 720, 576, "1.4"},
      {"hdanspsg", 'n', 960, 720, "1.3"},
      {"hdanspsdsg", 'n', 960, 720, "1.3"},
      {"hdbnspsg", 'n', 1440, 1080, "1.3"},
      {"hdbnspsdsg", 'n', 1440, 1080, "1.3"},
      {"graphicd1sp", 'c', 720, 540, "1.0"},
      {"graphicd1smsp", 'c', 648, 486, "1.0"},
      {"graphicdvwsp", 'c', 864, 480, "1.0"},
      {"graphicpalsp", 'c', 768, 576, "1.0"},
      {"graphicpalwsp", 'c', 1024, 576, "1.0"},
      {"graphichd1", 'c', 1280, 720, "1.0"},
      {"graphichd1sd", 'c', 1280, 720, "1.0"},
      {"graphichd2", 'c', 1920, 1080, "1.0"},
      {"graphichd2sd", 'c', 1920, 1080, "1.0"},
      {"graphicdvnsp", 'c', 720, 480, "0.9"},
      {"graphicdvwnsp", 'c', 720, 480, "1.2"},
      {"graphicd1nsp", 'c', 720, 486, "0.9"},
      {"graphicpalnsp", 'c', 720, 576, "1.1"},
      {"graphicpalwnsp", 'c', 720, 576, "1.4"},
      {"graphichd1nsp", 'c', 960, 720, "1.3"},
      {"graphichd1nspsd", 'c', 960, 720, "1.3"},
      {"graphichd2nsp", 'c', 1440, 1080, "1.3"},
      {"graphichd2nspsd", 'c', 1440, 1080, "1.3"},
      {"graphicd1sp2", 'm', 720, 540, "1.0"},
      {"graphicd1smsp2", 'm', 648, 486, "1.0"},
      {"graphicdvwsp2", 'm', 864, 480, "1.0"},
      {"graphicpalsp2", 'm', 768, 576, "1.0"},
      {"graphicpalwsp2", 'm', 1024, 576, "1.0"},
      {"graphichd12", 'm', 1280, 720, "1.0"},
      {"graphichd1sd2", 'm', 1280, 720, "1.0"},
      {"graphichd22", 'm', 1920, 1080, "1.0"},
      {"d1spvidstill", 's', 720, 540, "1.0", 720, 486},
      {"dvspvidstill", 's', 720, 540, "1.0", 720, 480},
      {"d1smvidstill", 's', 648, 486, "1.0", 720, 486},
      {"dvspwvidstill", 's', 864, 480, "1.0", 720, 480},
      {"palspvidstill", 's', 768, 576, "1.0", 720, 576},
      {"palspwvidstill", 's', 1024, 576, "1.0", 720, 576},
      {"hd1vidstill", 's', 1280, 720, "1.0", 1280, 720},
      {"hd1sdvidstill", 's', 1280, 720, "1.0", 1280, 720},
      {"hd3vidstill", 's', 1280, 720, "1.0", 960, 720},
      {"hd3sdvidstill", 's', 1280, 720, "1.0", 960, 720},
      {"hd2vidstill", 's', 1920, 1080, "1.0", 1920, 1080},
      {"hd2sdvidstill", 's', 1920, 1080, "1.0", 1920, 1080},
      {"hd4vidstill", 's', 1920, 1080, "1.0", 1440, 1080},
      {"hd4sdvidstill", 's', 1920, 1080, "1.0", 1440, 1080},
      {"dvvidstill", 's', 720, 480, "0.9", 720, 480},
      {"dvwvidstill", 's', 720, 480, "1.2", 720, 480},
      {"d1vidstill", 's', 720, 486, "0.9", 720, 486},
      {"palvidstill", 's', 720, 576, "1.1", 720, 576},
      {"palwvidstill", 's', 720, 576, "1.4", 720, 576},
      {"hd1nspvidstill", 's', 960, 720, "1.3", 960, 720},
      {"hd1nspsdvidstill", 's', 960, 720, "1.3", 960, 720},
      {"hd2nspvidstill", 's', 1440, 1080, "1.3", 1440, 1080},
      {"hd2nspsdvidstill", 's', 1440, 1080, "1.3", 1440, 1080},
  };
  // Guards the table itself: 18 new documents, 18 one-layer conversions, 8 multi-layer conversions
  // and 23 stills make 67. Adding or dropping a script means changing this number too.
  ASSERT_EQ(rows.size(), 67u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh host for each row keeps the document counts independent of the rows before it.
    host::ImageHost host;
    platform::SetScriptEngine(&host);
    size_t layers = 1;
    if (row.kind == 's') {
      host.NewDocument(row.frameW, row.frameH);
    } else if (row.kind != 'n') {
      // This size matches none of the target formats, so a conversion that did nothing would fail
      // the size checks.
      host.NewDocument(300, 200);
      if (row.kind == 'm') {
        layers = 3;
        // NewDocument already supplies one layer, so two more make the three that must survive the
        // conversion.
        for (int i = 0; i < 2; ++i)
          host.Front()->layers.push_back(Named("Layer", host::Raster(300, 200)));
      }
    }
    // Counted before the run: a new-document script must go from 0 to 1, while conversions and
    // stills must work within the one document already there.
    const size_t docs = host.Documents().size();
    const scripts::ScriptInfo* info = scripts::FindByName(row.name);
    ASSERT_NE(info, nullptr);
    info->run(Settings());
    host::Document* d = host.Front();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(host.Documents().size(), row.kind == 'n' ? docs + 1 : docs);
    d->path = "/videos/frame.psd";
    d->name = "frame.psd";
    const std::string info8 = getdocinfo({});
    // getdocinfo answers in comma-separated text that starts with width and height and ends with
    // the pixel aspect. For d1sg the start must be "720.0,486.0," and the text after the last
    // comma "0.9"; what lies between is not checked.
    const std::string want =
        platform::FormatInt(row.w) + ".0," + platform::FormatInt(row.h) + ".0,";
    EXPECT_EQ(info8.substr(0, want.size()), want);
    EXPECT_EQ(info8.substr(info8.rfind(',') + 1), row.aspect);
    EXPECT_EQ(cntlyrs({}), platform::FormatInt(static_cast<long long>(layers)));
    // Each layer must fill the new frame, not just the first: a multi-layer script that resized
    // only the canvas would fail here.
    for (const host::Layer& l : d->layers) {
      EXPECT_EQ(l.pixels.width(), row.w);
      EXPECT_EQ(l.pixels.height(), row.h);
    }
    EXPECT_FALSE(d->guides.empty());
  }
  // The last row's host went out of scope with the loop, so the engine must point at the fixture's
  // host_ again before anything else uses it.
  platform::SetScriptEngine(&host_);
}

TEST_F(GridScriptTest, SafeGridLinesLandOnTheirAreas) {
  // 1920 x 1080: action safe starts 96 in and 54 down, title safe 192 and 108; the 4:3 grid is
  // measured on the centred 1440-wide area, whose own edge is at 240.
  hdbsg(Settings());
  // Shown returns a raster of its own, so this one stays valid when the next script puts another
  // document in front.
  const host::Raster wide = Shown(*host_.Front());
  hdbsdsg(Settings());
  const host::Raster narrow = Shown(*host_.Front());
  const Pixel green{0, 255, 0, 255}, white{255, 255, 255, 255};
  struct Probe {
    const host::Raster* r;
    int x, y;
    Pixel want;
  };
  // Far edges count the last pixel inside: 1920 - 96 - 1 = 1823 and 1080 - 54 - 1 = 1025. On the
  // 4:3 area the insets are 5% and 10% of 1440, so 240 + 72 = 312 and 240 + 144 = 384, and its
  // right edge is 240 + 1440 - 1 = 1679. White at 97 shows the line is one pixel wide; green at
  // row 500 but white at 480 bounds the centre mark's upper arm.
  const std::vector<Probe> probes = {
      {&wide, 96, 300, green},     {&wide, 1823, 300, green},  {&wide, 500, 54, green},
      {&wide, 500, 1025, green},   {&wide, 192, 300, green},   {&wide, 500, 108, green},
      {&wide, 97, 300, white},     {&wide, 240, 300, white},   {&wide, 960, 540, green},
      {&wide, 960, 500, green},    {&wide, 960, 480, white},   {&narrow, 240, 300, green},
      {&narrow, 1679, 300, green}, {&narrow, 312, 300, green}, {&narrow, 384, 300, green},
      {&narrow, 96, 300, white},   {&narrow, 312, 54, green},  {&narrow, 960, 540, green},
  };
  for (const Probe& p : probes) {
    const Pixel got = p.r->at(p.x, p.y);
    EXPECT_EQ(got, p.want) << (p.r == &wide ? "16:9 " : "4:3 ") << p.x << "," << p.y << ": "
                           << int(got.r) << " " << int(got.g) << " " << int(got.b);
  }
  // Both grids were drawn without adding a layer to the picture.
  EXPECT_EQ(cntlyrs({}), "1");
}

TEST_F(GridScriptTest, BugGridBoxAndOpacity) {
  struct Case {
    const char* what;
    std::vector<int32_t> settings;
    std::vector<std::tuple<int, int, Pixel>> probes;
  };
  const Pixel white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
  // Half opacity over white: the colour's own channel stays 255 and the others fall to 127.
  const Pixel halfBlue{127, 127, 255, 255}, halfRed{255, 127, 127, 255};
  // The bug area at 40, 30 of 100 x 50 covers columns 40 to 139 and rows 30 to 79, with its centre
  // lines at column 90 and row 55. Where both are drawn the grid lies over the box, so half blue
  // on full red gives 127, 0, 128. The probe at 96, 300 is on the action safe line, which shows
  // that the grid colour and opacity apply to the safe grid as well. The last area would reach
  // 1950 x 1150, so it is filled only up to pixel 1919, 1079.
  const std::vector<Case> cases = {
      {"grid",
       {1, 40, 30, 100, 50, 0, 255, 0, 0, 100, 0, 255, 0, 100},
       {{40, 40, green},
        {139, 40, green},
        {60, 30, green},
        {60, 79, green},
        {90, 40, green},
        {60, 55, green},
        {60, 40, white},
        {39, 40, white}}},
      {"box",
       {1, 40, 30, 100, 50, 1, 255, 0, 0, 100, 0, 255, 0, 100},
       {{40, 40, red}, {60, 40, red}, {90, 40, red}, {139, 79, red}, {140, 40, white}}},
      {"both, box at half opacity",
       {1, 40, 30, 100, 50, 2, 255, 0, 0, 50, 0, 255, 0, 100},
       {{60, 40, halfRed}, {40, 40, green}, {90, 40, green}}},
      {"grid at half opacity, out-of-range box opacity drawn full",
       {1, 40, 30, 100, 50, 2, 255, 0, 0, 250, 0, 0, 255, 50},
       {{60, 40, red}, {40, 60, Pixel{127, 0, 128, 255}}, {96, 300, halfBlue}}},
      {"bug grid off",
       {0, 40, 30, 100, 50, 2, 255, 0, 0, 100, 0, 255, 0, 100},
       {{60, 40, white}, {40, 40, white}}},
      {"partly outside the canvas, clipped",
       {1, 1850, 1050, 100, 100, 1, 255, 0, 0, 100, 0, 255, 0, 100},
       {{1919, 1079, red}, {1850, 1050, red}, {1849, 1050, white}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case makes a new white document that becomes the front one, so no earlier bug grid
    // shows through.
    hdbsg(Settings(c.settings));
    const host::Raster shown = Shown(*host_.Front());
    for (const auto& [x, y, want] : c.probes) {
      const Pixel got = shown.at(x, y);
      EXPECT_EQ(got, want) << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " "
                           << int(got.b);
    }
    // The grids are guides: the picture itself stays white.
    EXPECT_EQ(host_.Front()->layers[0].pixels.at(60, 40), white);
  }
}

TEST_F(GridScriptTest, ConversionKeepsDisplayedProportions) {
  // A red 200 x 200 square on a 1920 x 1080 square-pixel canvas: 1080 x 1080, centred.
  host::Document& square = host_.NewDocument(200, 200);
  // An opaque fill makes the square's edges easy to find against the white that the conversion
  // adds around it.
  square.layers[0].pixels.Fill(Pixel{255, 0, 0, 255});
  graphichd2(Settings());
  const host::Raster& r = host_.Front()->layers[0].pixels;
  // The square spans columns 420 to 1499, as (1920 - 1080) / 2 = 420. The probes stand a pixel or
  // so off each edge, leaving room for blending by the resize.
  EXPECT_EQ(r.at(419, 540), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(r.at(421, 540), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(r.at(1498, 540), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(r.at(1501, 540), (Pixel{255, 255, 255, 255}));

  // The same square on a 720 x 486 frame at 0.9: 486 lines high, 486 / 0.9 = 540 pixels wide.
  host::Document& again = host_.NewDocument(200, 200);
  again.layers[0].pixels.Fill(Pixel{255, 0, 0, 255});
  graphicd1nsp(Settings());
  const host::Raster& n = host_.Front()->layers[0].pixels;
  // Here the edges are probed exactly: (720 - 540) / 2 = 90, so red runs from column 90 to 629.
  // Ignoring the 0.9 aspect would give 486 columns, starting at 117.
  EXPECT_EQ(n.at(89, 243), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(n.at(90, 243), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(n.at(629, 243), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(n.at(630, 243), (Pixel{255, 255, 255, 255}));
}

// The document is converted in place: d, taken before the script runs, is the one checked
// afterwards.
TEST_F(GridScriptTest, MultiLayerConversionKeepsLayersAndText) {
  host::Document& d = host_.NewDocument(360, 270);
  host::Layer logo = Named("Logo", host::Raster(360, 270));
  // One opaque pixel in an otherwise empty layer tells whether the layer was scaled from its
  // corner and whether its transparency survived.
  logo.pixels.at(0, 0) = Pixel{0, 0, 255, 255};
  d.layers.push_back(logo);
  host::Layer title = Named("Title", host::Raster(360, 270));
  title.text = host::TextStyle{"Hello", "DejaVu-Sans", 20, Pixel{0, 0, 0, 255}, 10, 100};
  d.layers.push_back(title);
  graphicd1sp2(Settings());  // 360 x 270 is 4:3 like 720 x 540: twice the size, no bars
  ASSERT_EQ(d.layers.size(), 3u);
  EXPECT_EQ(d.layers[1].name, "Logo");
  EXPECT_EQ(d.layers[1].pixels.at(0, 0).b, 255);
  // The far corner must stay transparent; filling it as a background would hide the layers below.
  EXPECT_EQ(d.layers[1].pixels.at(719, 539).a, 0);
  ASSERT_TRUE(d.layers[2].isText());
  // Text stays editable rather than becoming pixels, so its numbers are scaled instead: size 20 to
  // 40, x 10 to 20, y 100 to 200.
  EXPECT_EQ(d.layers[2].text->size, 40);
  EXPECT_EQ(d.layers[2].text->x, 20);
  EXPECT_EQ(d.layers[2].text->y, 200);
  EXPECT_EQ(gettxtlyr({}), "Title");
}

TEST_F(GridScriptTest, StillPreparationReadsTheFrameAtItsPixelAspect) {
  // A 720 x 480 DV frame is 648 x 480 as displayed: on 720 x 540 it is 533 lines, black above
  // and below; a 720 x 486 D1 frame fills 720 x 540 exactly.
  host_.NewDocument(720, 480).layers[0].pixels.Fill(Pixel{0, 200, 0, 255});
  dvspvidstill(Settings());
  const host::Raster& dv = host_.Front()->layers[0].pixels;
  // The frame is widened from 648 to 720, so 480 lines become 480 x 720 / 648 = 533. The 7 spare
  // rows split into 3 above and 4 below, putting the picture on rows 3 to 535.
  EXPECT_EQ(dv.at(360, 2), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(dv.at(360, 3), (Pixel{0, 200, 0, 255}));
  EXPECT_EQ(dv.at(360, 535), (Pixel{0, 200, 0, 255}));
  EXPECT_EQ(dv.at(360, 536), (Pixel{0, 0, 0, 255}));

  host_.NewDocument(720, 486).layers[0].pixels.Fill(Pixel{0, 200, 0, 255});
  d1spvidstill(Settings());
  const host::Raster& d1 = host_.Front()->layers[0].pixels;
  // 720 x 0.9 = 648 by 486 is already 4:3, so opposite corners hold the picture's colour and no
  // black bar is left.
  EXPECT_EQ(d1.at(0, 0), (Pixel{0, 200, 0, 255}));
  EXPECT_EQ(d1.at(719, 539), (Pixel{0, 200, 0, 255}));
}

TEST_F(GridScriptTest, ConversionWithNoDocumentDoesNothing) {
  // One conversion and one still script run on an empty host: each must return without failing and
  // without creating a document to work on.
  graphichd2(Settings());
  hd2vidstill(Settings());
  EXPECT_TRUE(host_.Documents().empty());
}

}  // namespace
