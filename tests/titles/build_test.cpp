/*
 * Checks the building of titles at three levels: whether a document's size fits an export size,
 * which scripts one row's save runs, and how a whole build walks its rows. No real image host
 * takes part: a Recorder logs the script lines and answers queries, and its onScript hook lets a
 * test press a key or throw in the middle of a run. In the build tests a fake runtime supplies the
 * keyboard and the message boxes, and Progress runs a job and keeps its report for the assertions
 * that follow.
 */
#include "titles/build.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/vxm_module.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/test_services.h"
#include "titles/title_fixture.h"

namespace {

using titles::BuildJob;
using titles::RunBuild;

using testing_titles::Recorder;

TEST(TitleSizeCheck, AcceptedDocumentsPerExportSize) {
  struct Case {
    const char *size, *w, *h, *par;
    bool ok;
  };
  // The measures must match in their written form: 1920.0 by 1080.0 passes for DVCPRO HD, while
  // 1920 by 1080 is refused. The pixel aspect counts too, so 720 x 486 fits NTSC D1 at 0.9 but not
  // at 1.0. No Resizing accepts a document even with no measures at all.
  const Case cases[] = {
      {"NTSC D1", "720.0", "486.0", "0.9", true},
      {"NTSC D1", "720.0", "486.0", "1.0", false},
      {"NTSC D1", "648.0", "486.0", "1.0", true},
      {"NTSC DV", "648.0", "486.0", "1.0", false},
      {"NTSC DV", "720.0", "534.0", "1.0", true},
      {"PAL D1/DV", "720.0", "576.0", "", true},
      {"DVCPRO HD", "1920.0", "1080.0", "1.0", true},
      {"DVCPRO HD", "1440.0", "1080.0", "1.3", true},
      {"DVCPRO HD", "1920.0", "1080.0", "1.3", false},
      {"DVCPRO HD", "1920", "1080", "1.0", false},
      {"No Resizing", "", "", "", true},
  };
  for (const Case& c : cases) {
    const std::string answer = titles::CheckFileFormat(c.size, c.w, c.h, c.par);
    if (c.ok) {
      EXPECT_EQ(answer, "OK") << c.size << " " << c.w << " " << c.par;
    } else {
      EXPECT_EQ(answer, std::string("Your image is not the correct size to be saved as a ") +
                            c.size + " file.");
    }
  }
}

// The scripts of one row's save, by the alpha options.
TEST(TitleRowSave, ScriptOrderWithAndWithoutSeparateAlpha) {
  struct Case {
    bool saveAlpha, separate;
    int alphapref;
    bool templateAlpha;
    std::vector<std::string> log;
    int written;
  };
  // Preference 1 runs mkalpha, 2 runs mkialpha and 0 makes no alpha, though one the template
  // already has still gives a 32-bit file. A separate alpha is saved first, between mksepalpha and
  // clssepalpha, and the picture follows at 24 bits, which makes two files.
  const Case cases[] = {
      {false, false, 1, false, {"SaveTarga24bitHD2 /o/a.tga,1.0"}, 1},
      {false, true, 1, false, {"SaveTarga24bitHD2 /o/a.tga,1.0"}, 1},
      {true, false, 1, false, {"mkalpha", "SaveTarga32bitHD2 /o/a.tga,1.0"}, 1},
      {true, false, 2, false, {"mkialpha", "SaveTarga32bitHD2 /o/a.tga,1.0"}, 1},
      {true,
       true,
       1,
       false,
       {"mkalpha", "mksepalpha", "SaveTarga24bitHD2 /o/a_alpha.tga,1.0", "clssepalpha",
        "SaveTarga24bitHD2 /o/a.tga,1.0"},
       2},
      // No alpha channel is made nor there: nothing asks for 32 bits or an alpha file.
      {true, true, 0, false, {"SaveTarga24bitHD2 /o/a.tga,1.0"}, 1},
      {true, false, 0, true, {"SaveTarga32bitHD2 /o/a.tga,1.0"}, 1},
  };
  VXMModule::docwidth = "1920.0", VXMModule::docheight = "1080.0", VXMModule::docpar = "1.0";
  for (const Case& c : cases) {
    VXMModule::docchannels = "3";
    Recorder rec;
    titles::RowSaveOptions o{"Targa",    "DVCPRO HD", c.saveAlpha,
                             c.separate, c.alphapref, c.templateAlpha};
    // An alpha file name is passed only when an alpha will really be saved: with preference 0 and
    // no template alpha it stays empty, even if a separate file was asked for.
    const bool separateName = c.separate && titles::AlphaWillBeSaved(o);
    int written = 0;
    EXPECT_EQ(titles::SaveRowFiles(o, {"/o/a.tga", separateName ? "/o/a_alpha.tga" : ""}, written),
              VXMModule::ExportOutcome::Written);
    EXPECT_EQ(rec.log, c.log) << c.saveAlpha << c.separate << c.alphapref;
    EXPECT_EQ(written, c.written);
  }
}

// A save that fails inside the separate alpha document still closes it, so the template is in
// front again.
TEST(TitleRowSave, TheSeparateAlphaDocumentIsClosedWhenItsSaveFails) {
  Recorder rec;
  // The recorder logs a line before it calls this hook, so the failed save is in the log too, and
  // clssepalpha can be last only if it ran after the failure.
  rec.onScript = [](const std::string& line) {
    if (line.starts_with("Save")) throw platform::RuntimeError("The disk is full.");
  };
  VXMModule::docwidth = "720.0", VXMModule::docheight = "540.0", VXMModule::docpar = "1.0";
  titles::RowSaveOptions o{"TIFF", "No Resizing", true, true, 1, false};
  int written = 0;
  EXPECT_THROW((void)titles::SaveRowFiles(o, {"/o/a.tif", "/o/a_alpha.tif"}, written),
               platform::RuntimeError);
  EXPECT_EQ(rec.log.back(), "clssepalpha");
  EXPECT_EQ(written, 0);
}

class TitleBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    rec_.answers["chkopndoc"] = "1";
    job_.rows = {{"One", "a", "", "", ""}, {"Two", "b", "", "", ""}, {"Three", "c", "", "", ""}};
    job_.layers = {"Title", "Sub", "Choose...", "Choose...", "Choose..."};
    job_.fileTypeText = "Targa";
    // No alpha and no resizing: each row gives one 24-bit file, whatever the document's size.
    job_.save = {"Targa", "No Resizing", false, false, 1, false};
    job_.folder = Folder();
    job_.docname = "Promo.psd";
    VXMModule::docchannels = "3";
  }
  std::string Folder() const { return tmp_.path().toStdString() + "/"; }
  // Runs the build and returns its progress calls as done/total. Each run overwrites report_, so a
  // test has to look at the report before it runs another.
  std::vector<std::string> Progress(const BuildJob& job) {
    std::vector<std::string> seen;
    report_ = RunBuild(job, [&](int done, int total) {
      seen.push_back(std::to_string(done) + "/" + std::to_string(total));
    });
    return seen;
  }

  QTemporaryDir tmp_;
  platform::FakeRuntime rt_;
  Recorder rec_;
  BuildJob job_;
  titles::BuildReport report_;
};

TEST_F(TitleBuild, EveryRowSendsItsFiveValuesThenSaves) {
  EXPECT_EQ(Progress(job_), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
  // One query at the start, then six scripts a row (five values and a save), 19 in all. The size
  // is asserted first because the lines below index into the log.
  ASSERT_EQ(rec_.log.size(), 1u + 3 * 6);
  EXPECT_EQ(rec_.log[0], "chkopndoc");
  const std::vector<std::string> firstRow(rec_.log.begin() + 1, rec_.log.begin() + 7);
  EXPECT_EQ(firstRow, (std::vector<std::string>{"sndtxttolyr Title,One", "sndtxttolyr Sub,a",
                                                "sndtxttolyr Choose...,", "sndtxttolyr Choose...,",
                                                "sndtxttolyr Choose...,",
                                                "SaveTarga24bitSP " + Folder() + "One.tga"}));
  EXPECT_EQ(report_.filesWritten, 3);
  EXPECT_TRUE(rt_.messages.Texts().empty());
}

TEST_F(TitleBuild, EscStopsBeforeTheFirstRowOrBetweenRows) {
  rt_.keyboard.Press({platform::key::kEscape});
  EXPECT_TRUE(Progress(job_).empty());
  EXPECT_TRUE(rec_.Saves().empty());
  EXPECT_TRUE(report_.escaped);

  // The key stays down until released, and one still held would stop the second run before its
  // first row.
  rt_.keyboard.ReleaseAll();
  rec_.log.clear();
  // Esc goes down during the first save: that row is still finished and reported as 1/3, and the
  // build stops before the second.
  rec_.onScript = [this](const std::string& line) {
    if (line.starts_with("Save")) rt_.keyboard.Press({platform::key::kEscape});
  };
  EXPECT_EQ(Progress(job_), std::vector<std::string>{"1/3"});
  EXPECT_EQ(rec_.Saves().size(), 1u);
  EXPECT_TRUE(report_.escaped);
  EXPECT_TRUE(rt_.messages.Texts().empty());
}

TEST_F(TitleBuild, ChecksBeforeTheFirstRowRefuseWithAMessage) {
  struct Case {
    std::function<void(BuildJob&, Recorder&)> change;
    std::string message;
    bool asRoot = true;  // false: root writes into any folder, so the row means nothing then
  };
  const std::string missing = Folder() + "gone/";
  const std::string locked = Folder() + "locked/";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  const Case cases[] = {
      {[](BuildJob&, Recorder& r) { r.answers["chkopndoc"] = "0"; },
       "There is no open document to build the titles from.  Open the template and start "
       "Plinthwick again."},
      {[&](BuildJob& j, Recorder&) { j.folder = missing; },
       "The save folder \"" + missing + "\" does not exist.  Choose another with Select."},
      {[](BuildJob& j, Recorder&) { j.folder = ""; },
       "No save folder is chosen.  Choose one with Select."},
      {[&](BuildJob& j, Recorder&) { j.folder = locked; },
       "The save folder \"" + locked + "\" cannot be written to.  Choose another with Select.",
       false},
      {[](BuildJob& j, Recorder&) { j.save.exportSize = "NTSC D1"; },
       "Your image is not the correct size to be saved as a NTSC D1 file."},
      {[](BuildJob& j, Recorder&) { j.layers[0] = "Choose..."; },
       "Please select a layer name for the first column before proceeding"},
  };
  for (const Case& c : cases) {
    if (!c.asRoot && geteuid() == 0) continue;
    BuildJob job = job_;
    // 100 x 100 does not fit NTSC D1, so that case is refused for its size; the other cases keep
    // No Resizing and so get as far as their own check.
    job.docwidth = "100.0", job.docheight = "100.0", job.docpar = "1.0";
    // A new recorder for each case, so that the first case's answer of 0 does not carry over. The
    // change is applied after the defaults so that it wins.
    Recorder rec;
    rec.answers["chkopndoc"] = "1";
    c.change(job, rec);
    rt_.messages.shown.clear();
    EXPECT_TRUE(Progress(job).empty());
    EXPECT_TRUE(report_.refused);
    EXPECT_TRUE(rec.Saves().empty());
    EXPECT_EQ(rt_.messages.Texts(), std::vector<std::string>{c.message});
  }
}

TEST_F(TitleBuild, AsksOnceBeforeReplacingFilesOrWritingANameTwice) {
  std::ofstream(Folder() + "One.tga") << "old";
  // With One.tga on disk and Two used by two rows, both reasons to ask apply, each with a count of
  // 1, and a single question must cover them.
  job_.rows.push_back({"Two", "again", "", "", ""});
  rt_.messages.answers = {"Cancel"};
  EXPECT_TRUE(Progress(job_).empty());
  EXPECT_TRUE(report_.cancelled);
  ASSERT_EQ(rt_.messages.shown.size(), 1u);
  EXPECT_EQ(rt_.messages.shown[0].text,
            "1 file of this build already exists in the save folder.\r1 row would write a file of "
            "the same name as an earlier row, and only the last of them would be kept.\rReplace "
            "them?");
  EXPECT_TRUE(rec_.Saves().empty());

  rt_.messages.answers = {"Replace"};
  EXPECT_EQ(Progress(job_).size(), 4u);
  EXPECT_EQ(rt_.messages.shown.size(), 2u);
}

TEST_F(TitleBuild, AFailedSaveStopsTheBuildAndSaysHowManyFilesWereWritten) {
  int saves = 0;
  rec_.onScript = [&](const std::string& line) {
    // The && makes only save lines count: row 1's save brings the counter to 1, row 2's brings it
    // to 2 and throws, so row 3 is never reached.
    if (line.starts_with("Save") && ++saves == 2)
      throw platform::RuntimeError("The disk is full; \"x\" could not be written.");
  };
  EXPECT_EQ(Progress(job_), std::vector<std::string>{"1/3"});
  EXPECT_TRUE(report_.failed);
  EXPECT_EQ(
      rt_.messages.Texts(),
      std::vector<std::string>{"The build stopped at row 2: The disk is full; \"x\" could not "
                               "be written.\r1 file was written."});
}

}  // namespace
