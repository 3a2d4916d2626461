// The save into a folder against the real image host: every file type at every export size,
// alone and with its separate alpha file, each file read back.
#include <QFileInfo>

#include "app/vxm_module.h"
#include "host/host_fixture.h"
#include "host/pixel_aspect.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "save/local_save.h"
#include "save/production_files.h"
#include "scripts/bridge.h"

namespace {

class SaveHostTest : public HostTest {
 protected:
  void TearDown() override {
    VXMModule::ClearDocumentGlobals();
    HostTest::TearDown();
  }

  // A saved white document in front whose alpha channel is opaque on its left half only, and
  // the globals filled from its description.
  void Front(int w, int h, double aspect) {
    host::Document& d = host_.NewDocument(w, h, aspect);
    d.alpha = host::Channel(w, h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) d.alpha->at(x, y) = 255;
    d.path = TempPath("source.psd");
    d.name = "source.psd";
    VXMModule::ReadDocumentGlobals(ParseDocumentDescription(getdocinfo({})));
  }

  // The grey of the alpha file at the left and the right end of its middle row, as the host
  // opens it again: "255 0" for the alpha channel made above.
  std::string AlphaGreys(const std::string& path) {
    const host::Document* d = host_.Open(path);
    if (!d) return "not opened";
    const host::Raster picture = host::Composite(*d);
    const int y = d->height / 2;
    const std::string greys = platform::FormatInt(picture.at(2, y).r) + " " +
                              platform::FormatInt(picture.at(d->width - 3, y).r);
    host_.Close(d);
    return greys;
  }

  platform::FakeRuntime rt_;
};

TEST_F(SaveHostTest, EveryTypeAtEverySizeAloneAndWithItsAlphaFile) {
  struct Size {
    const char* text;
    int w, h;
    double aspect;
  };
  const Size sizes[] = {
      {"NTSC D1", 720, 486, host::aspect::kNtsc},
      {"NTSC DV", 720, 480, host::aspect::kNtsc},
      {"PAL D1/DV", 720, 576, host::aspect::kPal},
      {"DVCPRO HD", 960, 720, host::aspect::kDvcproHd},
      {"No Resizing", 90, 60, host::aspect::kSquare},
  };
  const std::pair<const char*, const char*> types[] = {
      {"Targa", "Targa"}, {"TIFF", "TIFF"}, {"Layered TIFF", "layered TIFF"},
      {"PICT", "PICT"},   {"PSD", "PSD"},   {"BMP", "BMP"}};
  const std::string folder = TempPath("");
  for (const Size& s : sizes) {
    Front(s.w, s.h, s.aspect);
    const std::string frame = platform::FormatInt(s.w) + " x " + platform::FormatInt(s.h);
    for (const auto& [type, readAs] : types) {
      SCOPED_TRACE(std::string(type) + " at " + s.text);
      for (const bool separate : {false, true}) {
        // "PAL D1/DV" holds a "/", which no file name may.
        const std::string name = std::string(separate ? "pair " : "one ") + type + " " +
                                 platform::FormatInt(s.w) + "x" + platform::FormatInt(s.h);
        const save::LocalSaveForm form{name,    save::FolderText(folder), type, s.text, true,
                                       separate};
        ASSERT_EQ(save::SaveToFolder(form, folder, {}), save::LocalSaveEnd::Done);
        const save::ProductionPaths p = save::PathsFor(folder, name, type);
        if (!separate) {
          EXPECT_EQ(DescribeImageFile(p.main), std::string(readAs) + " " + frame + ", 4 channels");
          EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(p.alpha)));
        } else {
          EXPECT_EQ(DescribeImageFile(p.main), std::string(readAs) + " " + frame + ", 3 channels");
          EXPECT_EQ(DescribeImageFile(p.alpha), std::string(readAs) + " " + frame + ", 3 channels");
          EXPECT_EQ(AlphaGreys(p.alpha), "255 0");
        }
      }
      // The separate alpha document is closed again: the source is in front, alone.
      ASSERT_EQ(host_.Documents().size(), 1u);
      EXPECT_EQ(host_.Front()->name, "source.psd");
    }
    host_.Close(host_.Front());
  }
  EXPECT_TRUE(rt_.messages.shown.empty());
}

}  // namespace
