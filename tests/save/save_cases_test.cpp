// Which files a production save exports, in which order and with which scripts.
#include "save/save_cases.h"

#include "platform/errors.h"
#include "save/production_files.h"
#include "save/save_fixture.h"

namespace {

using testing_save::Log;
using VXMModule::ExportOutcome;

class SaveCasesTest : public testing_save::SaveTest {
 protected:
  // A document of `layers` layers whose description, read again after automatic alpha, says 4
  // channels when it has more than one.
  void Layers(int layers) {
    recorder_.answers["cntlyrs"] = std::to_string(layers);
    recorder_.answers["getdocinfo"] = "720.0,540.0,72.0,RGB,promo.psd,/d/promo.psd,4,1.0";
  }
};

TEST_F(SaveCasesTest, EachCaseExportsItsFilesInOrder) {
  const std::string pair1 = "SaveTarga24bitD1 /f/promo_alpha.tga,1.0";
  const std::string pair2 = "SaveTarga24bitD1 /f/promo.tga,1.0";
  struct Case {
    const char* what;
    bool separate, alpha;
    int autoalpha;
    const char* channels;
    int layers;
    Log expected;
  };
  const Case cases[] = {
      {"one file", false, false, 0, "3", 1, {pair2}},
      {"one file with its alpha", false, true, 0, "4", 1, {"SaveTarga32bitD1 /f/promo.tga,1.0"}},
      {"a pair", true, true, 0, "4", 1, {"mksepalpha", pair1, "clssepalpha", pair2}},
      // The disabled Separate Files box still counts: the alpha flag plays no part in a pair.
      {"a pair, Save Alpha unticked",
       true,
       false,
       0,
       "4",
       1,
       {"mksepalpha", pair1, "clssepalpha", pair2}},
      {"separate with no alpha channel", true, true, 0, "3", 1, {pair2}},
      {"a pair after automatic alpha",
       true,
       false,
       1,
       "3",
       2,
       {"cntlyrs", "mkalpha", "getdocinfo", "mksepalpha", pair1, "clssepalpha", pair2}},
      // One layer gets no alpha channel, yet the pair is still made, as the host decides.
      {"a pair, automatic alpha on one layer",
       true,
       false,
       1,
       "3",
       1,
       {"cntlyrs", "mksepalpha", pair1, "clssepalpha", pair2}},
      {"one file after automatic alpha",
       false,
       true,
       1,
       "3",
       2,
       {"cntlyrs", "mkalpha", "getdocinfo", "SaveTarga32bitD1 /f/promo.tga,1.0"}},
      {"one file, automatic alpha on one layer", false, true, 1, "3", 1, {"cntlyrs", pair2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheApp().autoalpha = c.autoalpha;
    TheApp().alphapref = 1;
    VXMModule::docchannels = c.channels;
    Layers(c.layers);
    const save::ProductionPaths p = save::PathsFor("/f/", "promo", "Targa");
    EXPECT_EQ(save::RunSaveCase({p.main, p.alpha, "Targa", "NTSC D1", c.separate, c.alpha}),
              ExportOutcome::Written);
    EXPECT_EQ(TakeLog(), c.expected);
  }
}

TEST_F(SaveCasesTest, FtpCountsItsFilesAfterAutomaticAlphaAndBeforeAnyExport) {
  TheApp().autoalpha = 1;
  TheApp().alphapref = 1;
  Layers(2);
  const save::SaveJob job{"/t/promo.psd", "/t/promo_alpha.psd", "PSD", "No Resizing", true, false};
  EXPECT_EQ(save::RunSaveCase(job,
                              [&](save::SaveCase c) {
                                recorder_.log.push_back(save::IsPair(c) ? "pair" : "one");
                              }),
            ExportOutcome::Written);
  EXPECT_EQ(TakeLog(), (Log{"cntlyrs", "mkalpha", "getdocinfo", "pair", "mksepalpha",
                            "SavePSD24bitSP /t/promo_alpha.psd", "clssepalpha",
                            "SavePSD24bitSP /t/promo.psd"}));
}

TEST_F(SaveCasesTest, ARefusedAlphaFileStopsThePairOnceItsDocumentIsClosed) {
  VXMModule::docchannels = "4";
  const save::SaveJob job{"/f/promo.tif", "/f/promo_alpha.tif", "TIFF", "DVCPRO HD", true, true};
  EXPECT_EQ(save::RunSaveCase(job), ExportOutcome::SizeRefused);
  // One message, not one per file, and no main file written after it.
  EXPECT_EQ(TakeLog(), (Log{"mksepalpha",
                            "message Your image is not the correct size to be saved as a DVCPRO "
                            "HD file.",
                            "clssepalpha"}));
}

TEST_F(SaveCasesTest, AFailingSaveStillClosesTheSeparateAlphaDocument) {
  VXMModule::docchannels = "4";
  struct Failing : testing_formats::ActionRecorder {
    std::string RunScript(const platform::ScriptRun& run) override {
      const std::string answer = ActionRecorder::RunScript(run);
      if (log.back().starts_with("SaveBMP")) throw platform::RuntimeError("The disk is full.");
      if (log.back() == "clssepalpha" && failClose) throw platform::RuntimeError("second");
      return answer;
    }
    bool failClose = false;
  };
  for (bool failClose : {false, true}) {
    Failing engine;
    engine.failClose = failClose;
    const save::SaveJob job{"/f/a.bmp", "/f/a_alpha.bmp", "BMP", "NTSC D1", true, false};
    try {
      (void)save::RunSaveCase(job);
      ADD_FAILURE() << "the error did not reach the caller";
    } catch (const platform::RuntimeError& e) {
      // The user hears of the first error, not of a second one while cleaning up, and that
      // the pair is as it was.
      EXPECT_STREQ(e.what(),
                   "The disk is full.  Neither \"/f/a_alpha.bmp\" nor \"/f/a.bmp\" was changed.");
    }
    EXPECT_EQ(engine.log, (Log{"mksepalpha", "SaveBMP24bitD1 /f/a_alpha.bmp,1.0", "clssepalpha"}));
  }
}

TEST_F(SaveCasesTest, ASaveInsideASaveIsToldToEndAtOnce) {
  EXPECT_FALSE(save::SaveInProgress::Running());
  {
    const save::SaveInProgress outer;
    EXPECT_TRUE(outer.First());
    const save::SaveInProgress inner;
    EXPECT_FALSE(inner.First());
  }
  EXPECT_FALSE(save::SaveInProgress::Running());
  EXPECT_TRUE(save::SaveInProgress().First());
}

}  // namespace
