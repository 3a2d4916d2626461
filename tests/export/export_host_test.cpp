// The export against the real image host: the files it has written, read back.
#include <QFileInfo>

#include "app/vxm_module.h"
#include "export/export.h"
#include "harness/file_info.h"
#include "host/host_fixture.h"
#include "host/pixel_aspect.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "scripts/bridge.h"

namespace {

using VXMModule::ExportOutcome;

// Saves go through the image host, while rt_ catches the message boxes so that a test can assert
// on them.
class ExportHostTest : public HostTest {
 protected:
  void TearDown() override {
    // The document globals outlive a test, so they are emptied here, or the next test would start
    // with this document's size.
    VXMModule::ClearDocumentGlobals();
    HostTest::TearDown();
  }

  // A saved document in front, and the globals filled from its description as the production
  // save fills them.
  void Front(int w, int h, double aspect, bool alphaChannel) {
    host::Document& d = host_.NewDocument(w, h, aspect);
    // The extra channel has the document's own size. It raises the channel count that the export's
    // depth rule looks at.
    if (alphaChannel) d.alpha = host::Channel(w, h, 255);
    d.path = TempPath("source.psd");
    d.name = "source.psd";
    // The path must be set before this query: a document that was never saved describes itself as
    // nothing, and the globals would not get a size.
    VXMModule::ReadDocumentGlobals(ParseDocumentDescription(getdocinfo({})));
  }

  platform::FakeRuntime rt_;
};

// A 720 x 540 square-pixel document passes the D1 size rule and is written 486 lines high. The
// fourth channel needs both the alpha channel and the request; either one alone gives 3 channels.
TEST_F(ExportHostTest, SquareNtscDocumentBecomesAD1TargaWithOrWithoutItsAlpha) {
  struct Case {
    bool alphaChannel, alphaWanted;
    const char* expected;
  };
  const Case cases[] = {
      {true, true, "Targa 720 x 486, 4 channels"},
      {true, false, "Targa 720 x 486, 3 channels"},
      {false, true, "Targa 720 x 486, 3 channels"},
  };
  // The counter gives each case its own file, promo1.tga to promo3.tga, so a save that wrote
  // nothing cannot be hidden by an earlier file.
  int n = 0;
  for (const Case& c : cases) {
    Front(720, 540, host::aspect::kSquare, c.alphaChannel);
    const std::string path = TempPath("promo" + platform::FormatInt(++n) + ".tga");
    EXPECT_EQ(VXMModule::SaveProductionFile(path, "Targa", "NTSC D1", c.alphaWanted),
              ExportOutcome::Written);
    EXPECT_EQ(DescribeImageFile(path), c.expected)
        << "alpha channel " << c.alphaChannel << ", wanted " << c.alphaWanted;
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

// Covers three ways to write nothing: a known size that the document does not fit, an unknown file
// type, and an unknown export size.
TEST_F(ExportHostTest, RefusedOrUnknownExportsWriteNothing) {
  Front(1280, 720, host::aspect::kSquare, true);
  const std::string refused = TempPath("refused.tga"), unknown = TempPath("unknown.jpg");
  EXPECT_EQ(VXMModule::SaveProductionFile(refused, "Targa", "NTSC D1", true),
            ExportOutcome::SizeRefused);
  EXPECT_EQ(VXMModule::SaveProductionFile(unknown, "JPEG", "No Resizing", true),
            ExportOutcome::NoMatch);
  EXPECT_EQ(VXMModule::SaveProductionFile(unknown, "Targa", "720p", true), ExportOutcome::NoMatch);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(refused)));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(unknown)));
  // The list holds one text for three calls: only the size refusal speaks, and both NoMatch
  // results stay silent.
  EXPECT_EQ(rt_.messages.Texts(),
            std::vector<std::string>{
                "Your image is not the correct size to be saved as a NTSC D1 file."});
}

// Every file type at every export size, alternately with and without the alpha channel.
TEST_F(ExportHostTest, EveryFileTypeSavesAtEveryExportSize) {
  struct Size {
    const char* text;
    int w, h;
    double aspect;
    // The frame expected in the file, which can differ from the document: 768 x 576 square becomes
    // 720 x 576.
    int frameW, frameH;
  };
  const Size sizes[] = {
      {"NTSC D1", 720, 540, host::aspect::kSquare, 720, 486},
      {"NTSC DV", 720, 480, host::aspect::kNtsc, 720, 480},
      {"PAL D1/DV", 768, 576, host::aspect::kSquare, 720, 576},
      {"DVCPRO HD", 1280, 720, host::aspect::kSquare, 960, 720},
      {"No Resizing", 90, 60, host::aspect::kNtsc, 90, 60},
  };
  struct Type {
    // readAs is the wording of DescribeImageFile, which differs from the export's own name only
    // for the layered TIFF.
    const char *text, *readAs, *extension;
  };
  const Type types[] = {{"Targa", "Targa", ".tga"},
                        {"TIFF", "TIFF", ".tif"},
                        {"Layered TIFF", "layered TIFF", ".tif"},
                        {"PICT", "PICT", ".pct"},
                        {"PSD", "PSD", ".psd"},
                        {"BMP", "BMP", ".bmp"}};
  int n = 0;
  for (const Size& s : sizes) {
    Front(s.w, s.h, s.aspect, true);
    for (const Type& t : types) {
      // The count runs on across sizes. With six types its parity repeats at each size: Targa
      // takes 1, 7, 13 and so on without alpha, TIFF takes 2, 8, 14 with it. Adding or reordering
      // types shifts this pattern.
      const bool alpha = ++n % 2 == 0;
      const std::string path = TempPath("file" + platform::FormatInt(n) + t.extension);
      // A fatal assertion, because the description below needs a file to read.
      ASSERT_EQ(VXMModule::SaveProductionFile(path, t.text, s.text, alpha), ExportOutcome::Written);
      const std::string expected = std::string(t.readAs) + " " + platform::FormatInt(s.frameW) +
                                   " x " + platform::FormatInt(s.frameH) + ", " +
                                   (alpha ? "4" : "3") + " channels";
      EXPECT_EQ(DescribeImageFile(path), expected) << t.text << " at " << s.text;
    }
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

}  // namespace
