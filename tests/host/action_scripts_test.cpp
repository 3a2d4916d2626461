/*
 * Runs the image-editing action scripts against an in-process host and checks the pixels, layers
 * and alpha channels they leave behind. The scripts are given no document: they act on the one in
 * front of host_, so a test first opens and fills a document, then calls the script, then reads
 * the result through the reference it kept. Opening another document puts that one in front, which
 * is why a test can run several cases in a row. Expected values are mostly worked out by hand from
 * small pictures; bad arguments, and having no document at all, must change nothing.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/filters.h"
#include "host_fixture.h"
#include "platform/clipboard.h"
#include "scripts/bridge.h"

namespace {

using ActionScriptTest = HostTest;
using host::Pixel;

const Pixel kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

host::Document& Striped(host::ImageHost& h, int w, int height) {
  host::Document& d = h.NewDocument(w, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = static_cast<uint8_t>(y % 2 == 0 ? 20 * y : 250);
      d.layers[0].pixels.at(x, y) = Pixel{v, v, v, 255};
    }
  return d;
}

TEST_F(ActionScriptTest, DeinterlaceKeepsOneFieldAndRebuildsTheOther) {
  // Even lines hold 0, 40, 80 (lines 0, 2, 4); odd lines hold 250.
  host::Document& even = Striped(host_, 3, 6);
  deinterlaceeven({});
  const std::vector<int> wantEven = {0, 20, 40, 60, 80, 80};  // line 5 repeats line 4
  for (int y = 0; y < 6; ++y) EXPECT_EQ(even.layers[0].pixels.at(1, y).r, wantEven[y]) << y;

  host::Document& odd = Striped(host_, 3, 6);
  deinterlaceodd({});
  for (int y = 0; y < 6; ++y) EXPECT_EQ(odd.layers[0].pixels.at(1, y).r, 250) << y;
}

TEST_F(ActionScriptTest, NtscColorsTouchOnlyIllegalPixels) {
  // These must come back bit for bit, alpha included; the last one is half transparent to show
  // that alpha is kept too.
  const std::vector<Pixel> legal = {kWhite,
                                    kBlack,
                                    {128, 128, 128, 255},
                                    {191, 191, 0, 255},
                                    {0, 191, 191, 255},
                                    {191, 0, 0, 255},
                                    {30, 60, 200, 128}};
  const std::vector<Pixel> illegal = {
      {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
  // One row holds both lists, the legal pixels first, so illegal pixel i sits at x = 7 + i. Both
  // loops after the script rely on that offset.
  host::Document& d = host_.NewDocument(static_cast<int>(legal.size() + illegal.size()), 1);
  host::Raster& r = d.layers[0].pixels;
  for (size_t i = 0; i < legal.size(); ++i) r.at(static_cast<int>(i), 0) = legal[i];
  for (size_t i = 0; i < illegal.size(); ++i) {
    // Checked before the script runs, since a pixel that was legal already would pass the later
    // checks without having been corrected.
    ASSERT_FALSE(host::IsNtscLegal(illegal[i])) << i;
    r.at(static_cast<int>(legal.size() + i), 0) = illegal[i];
  }
  ntsccolors({});
  for (size_t i = 0; i < legal.size(); ++i) EXPECT_EQ(r.at(static_cast<int>(i), 0), legal[i]) << i;
  auto luma = [](Pixel p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; };
  for (size_t i = 0; i < illegal.size(); ++i) {
    const Pixel before = illegal[i], after = r.at(static_cast<int>(legal.size() + i), 0);
    EXPECT_TRUE(host::IsNtscLegal(after)) << i;
    EXPECT_NEAR(luma(after), luma(before), 1.0) << i;
    // Less saturated, same hue: each channel moved towards the luma, none past it.
    const double y = luma(before);
    // Pairs each channel before with the same channel after. For yellow the luma is about 226: red
    // and green start 29 above it and blue 226 below, and all three have to close in on it.
    for (auto [b, a] : {std::pair{before.r, after.r}, {before.g, after.g}, {before.b, after.b}}) {
      // The half allows for rounding to whole channel values.
      EXPECT_LE(std::abs(a - y), std::abs(b - y) + 0.5) << i;
      // A negative product means the channel crossed to the other side of the luma, which would
      // turn the hue. The small allowance covers a channel that rounds to just past it.
      EXPECT_GE((a - y) * (b - y), -1.0) << i;
    }
    double low, high;
    host::NtscExcursion(after, &low, &high);
    // At least one end of the signal must still lie within 3 of its limit. Without this, a script
    // that turned illegal colours plain grey would pass all the checks above.
    EXPECT_TRUE(high > host::kNtscMaxIre - 3 || low < host::kNtscMinIre + 3)
        << i << ": saturation lowered more than needed";
  }
}

TEST_F(ActionScriptTest, BlurWorksOnTheActiveLayerOnly) {
  host::Document& d = host_.NewDocument(20, 20);
  d.layers[0].pixels.Fill(kBlack);
  // The left half of this layer stays transparent and the right half is opaque white, so the edge
  // to be blurred lies between x = 9 and x = 10.
  host::Layer top = Named("Top", host::Raster(20, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) top.pixels.at(x, y) = kWhite;
  // The layer list holds its own copy, so top keeps the unblurred pixels to compare with.
  d.layers.push_back(top);
  d.activeLayer = 1;
  // Amounts run from 1 to 5 as whole numbers: 0 and 6 are the nearest values outside, and "3.0" is
  // turned down although its value would be in range.
  for (const char* ignored : {"0", "6", "abc", "", "3.0"}) {
    blur({ignored});
    EXPECT_EQ(d.layers[1].pixels.pixels(), top.pixels.pixels()) << ignored;
  }
  blur({"3"});
  EXPECT_GT(d.layers[1].pixels.at(9, 10).a, 0);     // spread to the left
  EXPECT_LT(d.layers[1].pixels.at(10, 10).a, 255);  // edge softened
  EXPECT_EQ(d.layers[0].pixels.at(5, 5), kBlack);
}

// A flat colour stays exactly as it was at every amount, however near the picture's edge; a
// step is softened evenly on both sides; and a layer's transparent part lends no colour.
TEST_F(ActionScriptTest, BlurKeepsFlatColoursAndItsWeights) {
  const Pixel teal{20, 140, 130, 255}, sand{230, 200, 120, 255}, red{255, 0, 0, 255};
  for (const char* amount : {"1", "3", "5"}) {
    SCOPED_TRACE(amount);
    host::Document& d = host_.NewDocument(60, 30);
    host::Raster& r = d.layers[0].pixels;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) r.at(x, y) = x < 30 ? teal : sand;
    blur({amount});
    // With the first and last lines included, columns 0 and 59 cover the four corners, where a
    // blur that counted the outside as black or transparent would show first.
    for (int y : {0, 15, 29}) {
      EXPECT_EQ(r.at(0, y), teal) << y;
      EXPECT_EQ(r.at(59, y), sand) << y;
    }
    // Opaque must stay opaque up to the border; weights that did not add up to one would lower the
    // alpha here.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(r.at(x, y).a, 255) << x << "," << y;
    // Either side of the step moves towards the other by as much.
    const Pixel left = r.at(29, 15), right = r.at(30, 15);
    // Compares the rise on the left with the fall on the right. If red goes from 20 to 110 at x =
    // 29, it should go from 230 to about 140 at x = 30.
    EXPECT_NEAR(left.r - teal.r, sand.r - right.r, 2);
    EXPECT_NEAR(left.g - teal.g, sand.g - right.g, 2);

    host::Document& t = host_.NewDocument(60, 30);
    // A new document starts with an opaque white layer, so it is swapped for an empty one;
    // otherwise there would be no transparent part to test.
    t.layers[0].pixels = host::Raster(60, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 20; x < 40; ++x) t.layers[0].pixels.at(x, y) = red;
    blur({amount});
    // Starts two pixels outside the red band, which covers 20 to 39, and ends two pixels past it,
    // near enough for even the smallest amount to reach.
    for (int x = 18; x < 42; ++x) {
      const Pixel p = t.layers[0].pixels.at(x, 15);
      ASSERT_GT(p.a, 0) << x;
      // Alpha is set aside and only the colour compared. Averaging colours without weighing them
      // by alpha would mix in the black of the empty pixels and darken the red.
      EXPECT_EQ((Pixel{p.r, p.g, p.b, 255}), red) << x;
    }
  }
}

TEST_F(ActionScriptTest, LetterBoxLeavesSixteenByNineOnANewLayer) {
  // 720 x 486 at 0.9 shows 648 wide: 16:9 of it is 365 lines, so 60 above and 61 below.
  host::Document& d = host_.NewDocument(720, 486, 0.9);
  letterbox({});
  ASSERT_EQ(d.layers.size(), 2u);
  EXPECT_EQ(d.layers[1].name, "Letter Box");
  const host::Raster& bars = d.layers[1].pixels;
  EXPECT_EQ(bars.at(5, 59), kBlack);
  EXPECT_EQ(bars.at(5, 60).a, 0);
  EXPECT_EQ(bars.at(5, 424).a, 0);
  EXPECT_EQ(bars.at(5, 425), kBlack);
  EXPECT_EQ(d.layers[0].pixels.at(5, 5), kWhite);
  // The new layer must not become the active one, or the next script would work on the bars
  // instead of the picture.
  EXPECT_EQ(d.activeLayer, 0);

  // 1024 x 576 with square pixels is 16:9 already, so there is nothing to cover and no layer is
  // added.
  host::Document& wide = host_.NewDocument(1024, 576);
  letterbox({});
  EXPECT_EQ(wide.layers.size(), 1u);
}

TEST_F(ActionScriptTest, AlphaChannels) {
  host::Document& d = host_.NewDocument(4, 1);
  // The opaque background would make the alpha 255 everywhere. With it hidden, only Art counts;
  // the Hidden layer is solid white, so it would show in the result if invisible layers were
  // included.
  d.layers[0].visible = false;
  host::Layer art = Named("Art", host::Raster(4, 1));
  art.pixels.at(0, 0) = Pixel{9, 9, 9, 255};
  art.pixels.at(1, 0) = Pixel{9, 9, 9, 128};
  d.layers.push_back(art);
  host::Layer hidden = Named("Hidden", host::Raster(4, 1, kWhite));
  hidden.visible = false;
  d.layers.push_back(hidden);
  d.path = "/x/t.psd";
  d.name = "t.psd";

  mkalpha({});
  ASSERT_TRUE(d.alpha);
  EXPECT_EQ(d.alpha->values(), (std::vector<uint8_t>{255, 128, 0, 0}));
  // Compares the last six characters of the reply. A shorter reply would make the start position
  // wrap round and substr throw.
  EXPECT_EQ(getdocinfo({}).substr(getdocinfo({}).size() - 6), ",4,1.0");
  // Making the channel again replaces it with the same values; the existing channel is not mixed
  // in.
  mkalpha({});
  EXPECT_EQ(d.alpha->values(), (std::vector<uint8_t>{255, 128, 0, 0}));
  // The inverse is 255 minus the value, so 128 becomes 127.
  mkialpha({});
  EXPECT_EQ(d.alpha->values(), (std::vector<uint8_t>{0, 127, 255, 255}));
  dltalpha({});
  EXPECT_FALSE(d.alpha);
  EXPECT_EQ(d.ChannelCount(), 3);
}

// The alpha channel made from the layers is the alpha of their composite, whatever the stack:
// a first layer at part opacity or smaller than the document, soft edges over soft edges.
TEST_F(ActionScriptTest, AlphaChannelIsTheCompositesAlpha) {
  // A small fixed generator, so a seed gives the same picture on each run and a failure can be
  // repeated. The value is taken from the upper bits, as the low bits of such a generator repeat
  // after few steps.
  auto scattered = [](int w, int h, unsigned seed) {
    host::Raster r(w, h);
    for (Pixel& p : r.pixels()) {
      seed = seed * 1103515245u + 12345u;
      const uint8_t v = static_cast<uint8_t>(seed >> 16);
      // Mostly the values that matter: nothing, everything, and some in between.
      p = Pixel{v, static_cast<uint8_t>(v * 3), 40,
                static_cast<uint8_t>(v % 4 == 0 ? 0 : v % 4 == 1 ? 255 : v)};
    }
    return r;
  };
  struct Stack {
    const char* name;
    std::vector<std::pair<host::Raster, uint8_t>> layers;  // pixels, opacity
  };
  const Stack stacks[] = {
      {"opaque first", {{scattered(16, 8, 1), 255}, {scattered(16, 8, 2), 255}}},
      {"first at part opacity", {{scattered(16, 8, 3), 128}, {scattered(16, 8, 4), 200}}},
      {"smaller layers", {{scattered(10, 5, 5), 255}, {scattered(16, 3, 6), 77}}},
      {"three soft", {{scattered(16, 8, 7), 255}, {scattered(16, 8, 8), 1}, {scattered(16, 8, 9), 254}}},
  };
  for (const Stack& stack : stacks) {
    SCOPED_TRACE(stack.name);
    host::Document& d = host_.NewDocument(16, 8);
    // Takes away the white layer a new document comes with; being opaque, it would hide any
    // difference in alpha.
    d.layers.clear();
    for (const auto& [pixels, opacity] : stack.layers) {
      host::Layer l = Named("L", pixels);
      l.opacity = opacity;
      d.layers.push_back(l);
    }
    mkalpha({});
    ASSERT_TRUE(d.alpha);
    const host::Raster composite = host::Composite(d);
    std::vector<uint8_t> expected;
    for (const Pixel& p : composite.pixels()) expected.push_back(p.a);
    EXPECT_EQ(d.alpha->values(), expected);
  }
}

TEST_F(ActionScriptTest, SeparateAlphaDocument) {
  host::Document& src = host_.NewDocument(3, 1);
  src.alpha = host::Channel(3, 1);
  src.alpha->values() = {255, 0, 100};
  // The channel becomes a document of its own, in front, with each value shown as opaque grey: 100
  // turns into 100, 100, 100 at alpha 255.
  mksepalpha({});
  ASSERT_EQ(host_.Documents().size(), 2u);
  const host::Document* alpha = host_.Front();
  ASSERT_NE(alpha, &src);
  EXPECT_EQ(alpha->layers[0].pixels.at(0, 0), kWhite);
  EXPECT_EQ(alpha->layers[0].pixels.at(1, 0), kBlack);
  EXPECT_EQ(alpha->layers[0].pixels.at(2, 0), (Pixel{100, 100, 100, 255}));
  EXPECT_FALSE(alpha->alpha);

  // Something else came in front meanwhile: still only the alpha document closes.
  host::Document& other = host_.NewDocument(2, 2);
  clssepalpha({});
  ASSERT_EQ(host_.Documents().size(), 2u);
  // The source document comes back to the front, although the other one was in front when the
  // script was called. The pointer alpha is not used from here on, as its document is closed.
  EXPECT_EQ(host_.Front(), &src);
  // No separate alpha document open: the user's documents stay.
  host_.BringToFront(&other);
  clssepalpha({});
  EXPECT_EQ(host_.Documents().size(), 2u);
  EXPECT_EQ(host_.Front(), &other);
}

TEST_F(ActionScriptTest, SendTextToLayer) {
  host::Document& d = host_.NewDocument(200, 60);
  // Gives two layers the same name: index 1 outside any layer set, and index 2 above it inside
  // "Lower third".
  for (const char* set : {"", "Lower third"}) {
    host::Layer l = Named("Name", host::Raster(200, 60));
    l.text = host::TextStyle{"", "No Such Font", 30, Pixel{200, 0, 0, 255}, 10, 40};
    l.layerSet = set;
    d.layers.push_back(l);
  }
  // The one inside the set is on top, and must not be taken.
  const auto before = d.layers;

  // No layer is called "Choose...", so no pixels may change.
  sndtxttolyr({"Choose...", "Ignored"});
  for (size_t i = 0; i < d.layers.size(); ++i)
    EXPECT_EQ(d.layers[i].pixels.pixels(), before[i].pixels.pixels());

  sndtxttolyr({"name", "Jane Doe"});  // letter case ignored, as everywhere
  const host::Layer& shown = d.layers[1];
  ASSERT_EQ(shown.layerSet, "");
  EXPECT_EQ(shown.text->text, "Jane Doe");
  EXPECT_EQ(d.layers[2].text->text, "");
  // Top and bottom start at the opposite ends. With no ink at all, the two position checks at the
  // end would still hold, so the count of inked pixels has to be checked as well.
  int inked = 0, top = 60, bottom = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const Pixel p = shown.pixels.at(x, y);
      // An empty pixel has no meaningful colour. The soft edges of the letters are checked, and
      // must carry the full text colour with only their alpha lowered.
      if (p.a == 0) continue;
      ++inked;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      EXPECT_EQ(p.r, 200);
      EXPECT_EQ(p.g, 0);
    }
  EXPECT_GT(inked, 200);    // rendered in the fallback font
  EXPECT_GE(top, 40 - 30);  // capitals stand on the baseline at 40
  EXPECT_LE(bottom, 40 + 10);
}

TEST_F(ActionScriptTest, TextInAFontThatCannotBeReadStillShows) {
  // The file exists but holds no font, a different case from a font name that is not found; the
  // text must still be drawn.
  FILE* f = fopen(TempPath("broken.ttf").c_str(), "wb");
  fputs("not a font", f);
  fclose(f);
  host::Document& d = host_.NewDocument(200, 60);
  host::Layer l = Named("Name", host::Raster(200, 60));
  l.text = host::TextStyle{"", TempPath("broken.ttf"), 30, kBlack, 10, 40};
  d.layers.push_back(l);
  sndtxttolyr({"Name", "Jane"});
  const auto& px = d.layers[1].pixels.pixels();
  EXPECT_GT(std::count_if(px.begin(), px.end(), [](Pixel p) { return p.a > 0; }), 100);
}

// The fonts a text layer may name, by the ink a capital takes in each: a family, a font by its
// name with a style, a font file, and names no font has, which get DejaVu Sans. Text that looks
// like markup is drawn as it is.
TEST_F(ActionScriptTest, TextLayerFontsByNameFamilyOrFile) {
  // Draws the text in a document of its own and counts the pixels that are more than half covered.
  // The count is taken before the document closes, because px refers to its pixels.
  auto ink = [&](const std::string& font, const std::string& text) {
    host::Document& d = host_.NewDocument(240, 60);
    host::Layer l = Named("Name", host::Raster(240, 60));
    l.text = host::TextStyle{"", font, 30, kBlack, 10, 40};
    d.layers.push_back(l);
    sndtxttolyr({"Name", text});
    const auto& px = d.layers[1].pixels.pixels();
    const long n = std::count_if(px.begin(), px.end(), [](Pixel p) { return p.a > 127; });
    host_.Close(&d);
    return n;
  };
  const long sans = ink("DejaVu-Sans", "HERE");
  // Guards the comparisons below: if nothing were drawn, the equal counts would agree at zero.
  ASSERT_GT(sans, 300);
  EXPECT_EQ(ink("dejavu sans", "HERE"), sans);
  EXPECT_EQ(ink("No Such Font", "HERE"), sans);
  EXPECT_EQ(ink("", "HERE"), sans);
  EXPECT_EQ(ink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "HERE"), sans);
  // Bold must take over a quarter more ink: if sans were 400, more than 500. A style dropped from
  // the name would give the plain count instead.
  EXPECT_GT(ink("DejaVu-Sans-Bold", "HERE"), sans * 5 / 4);
  EXPECT_NE(ink("DejaVu Serif", "HERE"), sans);
  // Drawn as it stands, the text has eight characters with a b among them, so it needs more ink
  // than a single b.
  EXPECT_GT(ink("DejaVu-Sans", "<b>&amp;"), ink("DejaVu-Sans", "b"));
}

TEST_F(ActionScriptTest, PlaceStillFromTheClipboard) {
  platform::ClipboardImage pic;
  pic.width = 4;
  pic.height = 2;
  // Four bytes a pixel, line by line, with red counting up in steps of 30. The pixel at (3, 1) is
  // number 1 * 4 + 3 = 7, so its red is 210.
  for (int i = 0; i < 8; ++i) pic.rgba.insert(pic.rgba.end(), {uint8_t(i * 30), 0, 7, 255});
  platform::SetClipboardPicture(pic);
  placestilinps({int32_t(4), int32_t(2)});
  ASSERT_EQ(host_.Documents().size(), 1u);
  const host::Document& exact = *host_.Front();
  EXPECT_EQ(exact.width, 4);
  EXPECT_EQ(exact.layers.size(), 1u);
  EXPECT_EQ(exact.layers[0].pixels.at(3, 1), (Pixel{210, 0, 7, 255}));

  // Another size: the document has the size asked for, the still centred in it.
  placestilinps({int32_t(6), int32_t(4)});
  // The margins are (6 - 4) / 2 = 1 and (4 - 2) / 2 = 1, so the first pixel of the still lands on
  // (1, 1) and black surrounds it.
  const host::Document& larger = *host_.Front();
  EXPECT_EQ(larger.width, 6);
  EXPECT_EQ(larger.height, 4);
  EXPECT_EQ(larger.layers[0].pixels.at(0, 0), kBlack);
  EXPECT_EQ(larger.layers[0].pixels.at(1, 1), (Pixel{0, 0, 7, 255}));

  // With no picture on the clipboard neither call opens a document, the second one also asking for
  // a width of 0.
  platform::SetClipboardPicture({});
  placestilinps({int32_t(4), int32_t(2)});
  placestilinps({int32_t(0), int32_t(2)});
  EXPECT_EQ(host_.Documents().size(), 2u);
}

TEST_F(ActionScriptTest, PhotoVideoFrames) {
  // The arguments are, in order, the frame format, the pixel kind, the border width, the border's
  // red, green and blue, and 1 or 0 for an alpha channel.
  struct Case {
    std::vector<std::string> args;
    int w, h;
    double aspect;
    int pictureTop;  // first line of picture in the middle column
    bool alpha;
  };
  // A 400 x 300 red photo (4:3).
  const std::vector<Case> cases = {
      {{"HD1080", "square", "10", "255", "255", "255", "1"}, 1920, 1080, 1.0, 10, true},
      {{"d1", "NON", "abc", "0", "0", "0", "0"}, 720, 486, 0.9, 0, false},
      {{"PAL Wide", "non", "20", "0", "0", "255", "0"}, 720, 576, 64.0 / 45.0, 20, false},
      {{"DV", "square", "999", "0", "0", "0", "0"}, 720, 540, 1.0, 269, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    host::Document& d = host_.NewDocument(400, 300);
    d.layers[0].pixels.Fill(Pixel{255, 0, 0, 255});
    // The extra layer and the full alpha channel are there to be removed: the result has one
    // layer, and an alpha channel only if the arguments ask for one.
    d.layers.push_back(Named("Extra", host::Raster(400, 300)));
    d.alpha = host::Channel(400, 300, 255);
    ScriptParams p;
    for (const std::string& a : c.args) p.Append(platform::Variant(a));
    photovideo(p);
    ASSERT_EQ(host_.Front(), &d);
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
    EXPECT_DOUBLE_EQ(d.pixelAspect, c.aspect);
    EXPECT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.alpha.has_value(), c.alpha);
    const host::Raster& r = d.layers[0].pixels;
    const Pixel border{static_cast<uint8_t>(std::stoi(c.args[3])),
                       static_cast<uint8_t>(std::stoi(c.args[4])),
                       static_cast<uint8_t>(std::stoi(c.args[5])), 255};
    if (c.pictureTop > 0) {
      EXPECT_EQ(r.at(c.w / 2, c.pictureTop - 1), border);
    }
    EXPECT_EQ(r.at(c.w / 2, c.pictureTop), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(r.at(c.w / 2, c.h / 2), (Pixel{255, 0, 0, 255}));
    if (c.alpha) {
      EXPECT_EQ(d.alpha->at(c.w / 2, c.h / 2), 255);
      // The new channel is 255 over the photo and 0 over the border; (5, 5) lies within the border
      // of 10.
      EXPECT_EQ(d.alpha->at(5, 5), 0);
    }
  }
  host::Document& d = host_.NewDocument(40, 30);
  // An unknown format name leaves the document at its own size.
  photovideo({"HD2000", "square", "0", "0", "0", "0", "0"});
  EXPECT_EQ(d.width, 40);
}

TEST_F(ActionScriptTest, WithNoDocumentNothingHappens) {
  // Scripts that need a document to work on. placestilinps is left out because it opens one
  // itself.
  for (const char* name :
       {"sndtxttolyr", "blur", "deinterlaceeven", "deinterlaceodd", "letterbox", "ntsccolors",
        "dltalpha", "mkalpha", "mkialpha", "mksepalpha", "clssepalpha", "photovideo"}) {
    const scripts::ScriptInfo* info = scripts::FindByName(name);
    ASSERT_NE(info, nullptr);
    // Seven arguments are as many as photovideo takes, the longest list used here; the empty list
    // after it checks that a script does not read arguments it was not given.
    info->run({"1", "2", "3", "4", "5", "6", "7"});
    info->run({});
    EXPECT_TRUE(host_.Documents().empty()) << name;
  }
}

}  // namespace
