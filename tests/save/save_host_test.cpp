// The save into a folder against the real image host: every file type at every export size,
// alone and with its separate alpha file, each file read back.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <fstream>

#include "app/app.h"
#include "app/vxm_module.h"
#include "host/host_fixture.h"
#include "host/pixel_aspect.h"
#include "photovideo/runs.h"
#include "platform/errors.h"
#include "platform/file_items.h"
#include "platform/test_services.h"
#include "platform/text.h"
#include "save/local_save.h"
#include "save/production_files.h"
#include "save/quick_save.h"
#include "scripts/bridge.h"
#include "titles/build.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

TEST_F(SaveHostTest, APairOverALockedFileLeavesTheEarlierPairWhole) {
  // An earlier promo.tga the user locked (0444) beside its alpha file: the pair is refused
  // before either file is written, and the message names both.
  const std::string folder = TempPath("");
  const save::ProductionPaths p = save::PathsFor(folder, "promo", "Targa");
  std::ofstream(p.main) << "earlier production file";
  std::ofstream(p.alpha) << "earlier alpha file";
  ASSERT_EQ(chmod(p.main.c_str(), 0444), 0);
  Front(720, 486, host::aspect::kNtsc);
  const save::LocalSaveForm form{"promo", "folder", "Targa", "NTSC D1", true, true};
  try {
    save::SaveToFolder(form, folder, [] { TheApp().replacefile = true; });
    FAIL() << "saved";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + p.main + "\" is locked, so it could not be replaced." +
                                         "  Neither \"" + p.alpha + "\" nor \"" + p.main +
                                         "\" was changed.");
  }
  EXPECT_EQ(Read(p.main), "earlier production file");
  EXPECT_EQ(Read(p.alpha), "earlier alpha file");
  EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SaveHostTest, NoWriterWritesOverTheFileOfAnOpenDocument) {
  // The user works on w8/m2.psd (720 x 540, layers) and has w8/other.psd open too. Every writer
  // of production files refuses a target that is one of their files, directly or through a
  // link or a second name, says so naming the file, and writes nothing.
  const std::string w8 = TempPath("w8/");
  QDir().mkpath(QString::fromStdString(w8 + "out"));
  for (const char* name : {"other.psd", "m2.psd"}) {
    host::Document& d = host_.NewDocument(720, 540, 1.0);
    d.layers.push_back(Named("Title", host::Raster(720, 540)));
    d.name = name;
    d.path = w8 + name;
    std::ofstream(d.path) << "the working version of " << name;
  }
  VXMModule::ReadDocumentGlobals(ParseDocumentDescription(getdocinfo({})));
  struct Case {
    const char* writer;
    std::function<void()> write;
    std::string file;     // the open document's file it would have written over
    std::string message;  // what the user is told
  };
  const Case cases[] = {
      {"the save window's local save",
       [&] {
         const save::LocalSaveForm form{"m2", "w8", "PSD", "NTSC D1", false, false};
         EXPECT_EQ(save::SaveToFolder(form, w8, [] { FAIL() << "asked to replace"; }),
                   save::LocalSaveEnd::KeepWindow);
       },
       w8 + "m2.psd", save::OwnFileMessage(w8 + "m2.psd")},
      {"quick save, through a second name of another open document's file",
       [&] {
         ASSERT_EQ(link((w8 + "other.psd").c_str(), (w8 + "out/m2.psd").c_str()), 0);
         App& a = TheApp();
         a.quicksavetype = 0;
         a.defaultsavedir = w8 + "out/";
         a.savefiletype = 4;  // PSD
         a.savefileformat = 0;
         save::QuickSave(w8 + "m2.psd");
       },
       w8 + "other.psd", save::kOwnFileMessage},
      {"a title build's row file, through a link",
       [&] {
         QDir().mkpath(QString::fromStdString(w8 + "rows"));
         ASSERT_EQ(symlink("../m2.psd", (w8 + "rows/News.psd").c_str()), 0);
         titles::BuildJob job;
         job.rows = {{"News", "", "", "", ""}};
         job.layers = {"Title", "", "", "", ""};
         job.fileTypeText = "PSD";
         job.save.fileType = "PSD";
         job.save.exportSize = "No Resizing";
         job.folder = w8 + "rows/";
         job.docname = "m2.psd";
         job.docwidth = "720.0";
         job.docheight = "540.0";
         job.docpar = "1.0";
         EXPECT_TRUE(titles::RunBuild(job).refused);
       },
       w8 + "m2.psd", save::OwnFileMessage(w8 + "m2.psd")},
      {"a Photo-Video frame, through a link",
       [&] {
         QDir().mkpath(QString::fromStdString(w8 + "photos"));
         QDir().mkpath(QString::fromStdString(w8 + "frames"));
         host_.NewDocument(64, 48, 1.0);
         closewithsave({w8 + "photos/a.psd"});
         ASSERT_EQ(symlink("../other.psd", (w8 + "frames/a.psd").c_str()), 0);
         p2v::Settings settings{"HD720", "square", "10", p2v::ColourOf(0, 0, 0), false};
         EXPECT_TRUE(
             p2v::Run([&] { return settings; }, {true, false, w8 + "photos", w8 + "frames"}));
       },
       w8 + "other.psd",
       std::string(p2v::kSkippedHeading) +
           "\ra.psd: its frame would be saved over the open document's own file \"" + w8 +
           "other.psd\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    rt_.messages.shown.clear();
    const std::string before = Read(c.file);
    c.write();
    EXPECT_EQ(rt_.messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(Read(c.file) == before);  // unchanged
  }
  // The documents are as they were: still open, with their layers.
  ASSERT_EQ(host_.Documents().size(), 2u);
  for (const auto& d : host_.Documents()) EXPECT_EQ(d->layers.size(), 2u) << d->name;
}

}  // namespace
