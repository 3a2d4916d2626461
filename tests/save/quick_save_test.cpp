// Quick save: the save defaults and the destination to the files exported, and what it refuses.
#include "save/quick_save.h"

#include <QDir>

#include "save/ftp_delivery.h"
#include "save/production_files.h"
#include "save/save_fixture.h"

namespace {

using testing_save::Log;

// Sets the application's save defaults and the document globals directly, calls QuickSave, and
// compares the recorded messages and engine calls with the exact list expected. File type and
// export size are positions in lists, and quicksavetype selects the folder or FTP route. SetUp
// points the default folder at the temporary one and the window's folder elsewhere, so a path
// logged under F/ shows which of the two was used. FTP delivery is a shared set of callbacks that
// a test fills in and TearDown empties.
class QuickSaveTest : public testing_save::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    TheApp().enablequicksave = 1;
    TheApp().defaultsavedir = Folder();
    VXMModule::docloc = "/somewhere/the/window/chose/";
  }
  void TearDown() override {
    // The callbacks installed by the FTP test capture the fixture, so they must be dropped before
    // it is destroyed.
    save::Ftp() = {};
    SaveTest::TearDown();
  }
};

TEST_F(QuickSaveTest, TheDefaultsChooseTheFilesWithNoQuestionAsked) {
  struct Case {
    const char* what;
    int type, size, alpha, separate;
    const char* channels;
    Log expected;
  };
  // Type 1 and size 0 with alpha on and four channels give SaveTIFF32bitD1 into promo.tif. With
  // three channels the alpha and separate settings have nothing to act on, so the last case writes
  // one 24-bit file.
  const Case cases[] = {
      {"PICT, DVCPRO HD",
       3,
       3,
       0,
       0,
       "3",
       {"message Your image is not the correct size to be "
        "saved as a DVCPRO HD file."}},
      {"PSD, No Resizing", 4, 4, 0, 0, "3", {"SavePSD24bitSP F/promo.psd"}},
      {"TIFF with alpha", 1, 0, 1, 0, "4", {"SaveTIFF32bitD1 F/promo.tif,1.0"}},
      {"Layered TIFF", 2, 1, 0, 0, "3", {"SaveTIFF24bitDVL F/promo.tif,540.0,1.0"}},
      {"separate, nothing to separate", 0, 0, 1, 1, "3", {"SaveTarga24bitD1 F/promo.tga,1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheApp().savefiletype = c.type;
    TheApp().savefileformat = c.size;
    TheApp().defaultalpha = c.alpha;
    TheApp().defaultsepfiles = c.separate;
    VXMModule::docchannels = c.channels;
    save::QuickSave("/docs/promo.psd");
    EXPECT_EQ(TakeLog(), c.expected);
  }
  EXPECT_TRUE(rt_.processes.broughtForward.empty());
}

TEST_F(QuickSaveTest, APairIsWrittenAlphaFileFirstOverExistingFiles) {
  // Separate files with Save Alpha off: the pair all the same.
  TheApp().defaultsepfiles = 1;
  TheApp().defaultalpha = 0;
  VXMModule::docchannels = "4";
  // The main file already exists, yet the expected log holds no question: quick save replaces it
  // unasked.
  Touch("promo.tga");
  save::QuickSave("/docs/promo.psd");
  // The separate alpha document is open only around the alpha file's save; it is closed before the
  // main file is written.
  EXPECT_EQ(TakeLog(), (Log{"mksepalpha", "SaveTarga24bitD1 F/promo_alpha.tga,1.0", "clssepalpha",
                            "SaveTarga24bitD1 F/promo.tga,1.0"}));
}

TEST_F(QuickSaveTest, WhatCannotBeSavedIsSaidAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;  // nullptr: nothing at all
  };
  // List positions run from 0 to 4 for the file type, so 5 is just past the end and -1 just before
  // the start. The name "..psd" loses its extension and leaves ".", which cannot be a file name.
  const Case cases[] = {
      {"destination neither folder nor FTP", [] { TheApp().quicksavetype = 2; }, nullptr},
      {"file type outside the list", [] { TheApp().savefiletype = 5; },
       save::kQuickSaveChoicesMessage},
      {"export size outside the list", [] { TheApp().savefileformat = -1; },
       save::kQuickSaveChoicesMessage},
      {"no default folder", [] { TheApp().defaultsavedir.clear(); }, save::kNoDefaultFolderMessage},
      {"default folder gone", [this] { TheApp().defaultsavedir = Folder() + "gone/"; },
       save::kDefaultFolderGoneMessage},
      {"document name no file name", [] { VXMModule::docname = "..psd"; },
       save::kQuickSaveNameMessage},
      {"document name with a line end", [] { VXMModule::docname = "a\rb.psd"; },
       save::kQuickSaveNameMessage},
      {"FTP before there is FTP delivery", [] { TheApp().quicksavetype = 1; }, save::kNoFtpMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the defaults back, so that what one case arranged does not decide the next.
    SetUp();
    c.arrange();
    // The path stays the same in each case: the output name comes from docname, which is why
    // changing docname alone is enough to be refused.
    save::QuickSave("/docs/promo.psd");
    EXPECT_EQ(TakeLog(), c.message ? Log{std::string("message ") + c.message} : Log{});
  }
}

TEST_F(QuickSaveTest, TheOpenDocumentsOwnFileIsNeverWrittenOver) {
  // The working document is a Targa in the default folder itself, reached by another path.
  Touch("promo.tga");
  VXMModule::docname = "promo.tga";
  // The folder has to exist for "sub/.." to lead back to the default folder.
  QDir(tmp_.path()).mkpath("sub");
  // The output would be promo.tga in the default folder. The path given is spelled differently but
  // reaches the same file, so comparing the two as text would miss the match.
  save::QuickSave(Folder() + "sub/../promo.tga");
  EXPECT_EQ(TakeLog(), Log{std::string("message ") + save::kOwnFileMessage});

  // Saved as PSD it is another file.
  TheApp().savefiletype = 4;
  TheApp().savefileformat = 4;
  // The output is now promo.psd, so the open promo.tga is not touched and the save goes ahead.
  save::QuickSave(Folder() + "promo.tga");
  EXPECT_EQ(TakeLog(), Log{"SavePSD24bitSP F/promo.psd"});
}

TEST_F(QuickSaveTest, ADefaultFolderWithoutItsFinalSlashHoldsTheFiles) {
  // As a preferences file written by hand holds it.
  std::string folder = Folder();
  // PathsFor joins folder and name as they are, so without the slash put back the files would land
  // beside the folder, with its name run into theirs.
  folder.pop_back();
  TheApp().defaultsavedir = folder;
  TheApp().savefiletype = 0;
  TheApp().savefileformat = 0;
  TheApp().defaultsepfiles = 1;
  VXMModule::docchannels = "4";
  save::QuickSave("/docs/promo.psd");
  EXPECT_EQ(TakeLog(), (Log{"mksepalpha", "SaveTarga24bitD1 F/promo_alpha.tga,1.0", "clssepalpha",
                            "SaveTarga24bitD1 F/promo.tga,1.0"}));
}

TEST_F(QuickSaveTest, FtpGoesThroughTheDefaultFavouriteOnceThereIsFtpDelivery) {
  TheApp().quicksavetype = 1;
  TheApp().savefiletype = 4;
  save::Ftp().getDefaultFTPServer = [this] {
    recorder_.log.push_back("default favourite");
    return true;
  };
  // The upload receives the bare name without folder or extension, and the settings as list texts
  // rather than positions: type 4 arrives as "PSD".
  save::Ftp().quickSave = [this](const save::QuickSaveSettings& s, const std::string& base) {
    recorder_.log.push_back("upload " + base + " " + s.fileType + " " + s.exportSize);
  };
  save::QuickSave("/docs/promo.psd");
  // The default favourite is fetched before the upload starts, and no export into the folder is
  // logged.
  EXPECT_EQ(TakeLog(), (Log{"default favourite", "upload promo PSD NTSC D1"}));
}

}  // namespace
