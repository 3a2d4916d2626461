#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "photovideo/conversion.h"
#include "photovideo/runs.h"
#include "photovideo/runs_recorder.h"
#include "platform/test_services.h"

namespace {

using testing_photovideo::RunsRecorder;
using testing_photovideo::Tree;
using Log = std::vector<std::string>;

TEST(PhotoVideoParams, SevenTextsAsTheWindowHoldsThem) {
  struct Case {
    p2v::Settings settings;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{}, {"D1", "non", "0", "0", "0", "0", "0"}},
      {{"HD1080", "square", "", p2v::ColourOf(255, 0, 8), true},
       {"HD1080", "square", "", "255", "0", "8", "1"}},
      {{"PAL Wide", "non", "ab", p2v::ColourOf(10, 20, 30), false},
       {"PAL Wide", "non", "ab", "10", "20", "30", "0"}},
      {{"DV", "non", "1.5", p2v::ColourOf(300, -4, 255), false},
       {"DV", "non", "1.5", "255", "0", "255", "0"}},
  };
  for (const Case& c : cases) {
    const platform::ScriptParams p = p2v::ConversionParams(c.settings);
    ASSERT_EQ(p.Ubound(), 6);
    for (int i = 0; i <= 6; ++i) {
      EXPECT_EQ(platform::VarType(p[i]), platform::Variant::kString) << i;  // never an integer
      EXPECT_EQ(platform::VariantToString(p[i]), c.texts[i]) << i;
    }
  }
}

TEST(PhotoVideoParams, BorderStoredAsTheFieldsNumber) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12}, {"0", 0},   {"", 0},    {"ab", 0}, {" 7", 7}, {"12a", 12},
      {"1.5", 2}, {"1.4", 1}, {"-3", -3}, {"+4", 4}, {".5", 1}, {"1e9", 1000000000},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(p2v::BorderSetting(text), value) << text;
}

// A folder run over a small tree, through the script bridge, with the test services in place.
class PhotoVideoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Make({"src/a.jpg", "src/B.jpg", "src/c.jpg", "src/.hidden.jpg", "src/sub/a.jpg",
                "src/sub/d.jpg", "src/sub/.e.jpg", "src/.inv/f.jpg", "src/up -> ..",
                "src/pics -> sub", "src/same.jpg -> c.jpg", "dst/"});
    // A pipe is no picture; opening it would wait for a writer for ever.
    ASSERT_EQ(mkfifo(tree_.Path("src/pipe.jpg").c_str(), 0600), 0);
  }

  p2v::RunChoice Folders(bool subfolders) const {
    return {true, subfolders, tree_.Path("src"), tree_.Path("dst")};
  }
  bool Run(const p2v::RunChoice& choice) {
    return p2v::Run([this] { return settings_; }, choice);
  }
  // The scripts of one converted file.
  static Log Converted(const std::string& source, const std::string& name,
                       const std::string& params = "D1,non,0,0,0,0,0",
                       const std::string& save = "closewithsave") {
    return {"opendoc src/" + source, "photovideo " + params, save + " dst/" + name};
  }
  static Log Join(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  Tree tree_;
  platform::FakeRuntime rt_;
  RunsRecorder recorder_{tree_.Root()};
  p2v::Settings settings_;
};

TEST_F(PhotoVideoRunTest, FolderWalksGoFromTheLastNameToTheFirstAndNeverFollowALink) {
  // Without sub-folders only the folder's own visible files; with them depth first, invisible
  // folders entered, invisible files and links to folders passed over, every output flat in the
  // destination (sub/a.jpg first, src/a.jpg written over it last).
  EXPECT_TRUE(Run(Folders(false)));
  EXPECT_EQ(recorder_.Take(), Join({{"chkopndoc"},
                                    Converted("same.jpg", "same.jpg"),
                                    Converted("c.jpg", "c.jpg"),
                                    Converted("B.jpg", "B.jpg"),
                                    Converted("a.jpg", "a.jpg")}));
  EXPECT_TRUE(Run(Folders(true)));
  EXPECT_EQ(recorder_.Take(), Join({{"chkopndoc"},
                                    Converted("sub/d.jpg", "d.jpg"),
                                    Converted("sub/a.jpg", "a.jpg"),
                                    Converted("same.jpg", "same.jpg"),
                                    Converted("c.jpg", "c.jpg"),
                                    Converted("B.jpg", "B.jpg"),
                                    Converted("a.jpg", "a.jpg"),
                                    Converted(".inv/f.jpg", "f.jpg")}));
  EXPECT_TRUE(rt_.messages.Texts().empty());
}

// Before each file the host is told the files that follow it in the walk's order, across
// folders, and for each the scripts that will follow its opening, so it can convert them
// meanwhile: exactly the scripts that then come. At the end, nothing more is coming.
TEST_F(PhotoVideoRunTest, TheHostIsToldWhichFilesComeNextAndWhatFollowsTheirOpening) {
  settings_ = {"HD720", "square", "8", p2v::ColourOf(1, 2, 3), true};
  EXPECT_TRUE(Run(Folders(false)));
  EXPECT_EQ(recorder_.ahead, (Log{"ahead src/same.jpg src/c.jpg src/B.jpg src/a.jpg",
                                  "ahead src/c.jpg src/B.jpg src/a.jpg",
                                  "ahead src/B.jpg src/a.jpg", "ahead src/a.jpg", "ahead"}));
  recorder_.ahead.clear();
  recorder_.Take();
  EXPECT_TRUE(Run(Folders(true)));
  EXPECT_EQ(recorder_.ahead,
            (Log{"ahead src/sub/d.jpg src/sub/a.jpg src/same.jpg src/c.jpg src/B.jpg src/a.jpg "
                 "src/.inv/f.jpg",
                 "ahead src/sub/a.jpg src/same.jpg src/c.jpg src/B.jpg src/a.jpg src/.inv/f.jpg",
                 "ahead src/same.jpg src/c.jpg src/B.jpg src/a.jpg src/.inv/f.jpg",
                 "ahead src/c.jpg src/B.jpg src/a.jpg src/.inv/f.jpg",
                 "ahead src/B.jpg src/a.jpg src/.inv/f.jpg", "ahead src/a.jpg src/.inv/f.jpg",
                 "ahead src/.inv/f.jpg", "ahead"}));
  // Two files of one name in different folders are told with the same save, in walk order.
  const Log log = recorder_.Take();
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("opendoc ", 0) != 0) continue;
    const Log then(log.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   log.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    EXPECT_EQ(recorder_.told[log[i].substr(8)], then) << log[i];
  }
  EXPECT_EQ(recorder_.told["src/sub/a.jpg"], recorder_.told["src/a.jpg"]);
  EXPECT_EQ(recorder_.told["src/a.jpg"],
            (Log{"photovideo HD720,square,8,1,2,3,1", "closewithsavealpha dst/a.jpg"}));
  // Esc before the first file: nothing is opened, and nothing is left coming.
  recorder_.ahead.clear();
  rt_.keyboard.Press({platform::key::kEscape});
  EXPECT_TRUE(Run(Folders(false)));
  EXPECT_EQ(recorder_.ahead, (Log{"ahead"}));
}

TEST_F(PhotoVideoRunTest, EachFileTakesTheSettingsOfItsMomentAndIsAnnounced) {
  tree_.Make({"one/x.png", "one/y.png"});
  int reads = 0;
  Log announced;
  const p2v::RunChoice choice{true, false, tree_.Path("one"), tree_.Path("dst")};
  EXPECT_TRUE(p2v::Run(
      [&] {
        p2v::Settings s;
        s.alpha = ++reads == 2;
        s.border = std::to_string(reads);
        return s;
      },
      choice,
      [&](int before, const std::string& name) {
        announced.push_back(std::to_string(before) + " " + name);
        recorder_.log.push_back("announced " + name);
      }));
  EXPECT_EQ(announced, (Log{"0 y.png", "1 x.png", "2 "}));
  EXPECT_EQ(
      recorder_.Take(),
      Join({{"chkopndoc", "announced y.png"},
            {"opendoc one/y.png", "photovideo D1,non,1,0,0,0,0", "closewithsave dst/y.png"},
            {"announced x.png"},
            {"opendoc one/x.png", "photovideo D1,non,2,0,0,0,1", "closewithsavealpha dst/x.png"},
            {"announced "}}));
}

TEST_F(PhotoVideoRunTest, EscStopsTheRun) {
  struct Case {
    bool subfolders;
    int saves;  // Esc goes down after this many saves
    int files;  // files converted
  };
  const Case cases[] = {{false, 0, 0}, {true, 0, 0}, {false, 2, 2}, {true, 2, 2}, {true, 3, 3}};
  for (const Case& c : cases) {
    rt_.keyboard.ReleaseAll();
    int saves = 0;
    auto press = [&] {
      if (saves == c.saves) rt_.keyboard.Press({platform::key::kEscape});
    };
    press();
    recorder_.onScript = [&](const std::string& script) {
      if (script == "closewithsave") ++saves, press();
    };
    EXPECT_TRUE(Run(Folders(c.subfolders)));  // stopped or not, the run took place
    int opened = 0;
    for (const std::string& line : recorder_.Take()) opened += line.rfind("opendoc", 0) == 0;
    EXPECT_EQ(opened, c.files) << c.subfolders << " " << c.saves;
  }
  recorder_.onScript = nullptr;
  EXPECT_TRUE(rt_.messages.Texts().empty());
}

TEST_F(PhotoVideoRunTest, RunRefusesWithAMessage) {
  tree_.Make({"src2 -> src", "src/dst2/", "empty/"});
  struct Case {
    int documents;
    p2v::RunChoice choice;
    const char* message;  // nullptr: none, the run takes place
    Log log;              // the scripts, up to the first file of a folder run
  };
  const std::string src = tree_.Path("src"), dst = tree_.Path("dst");
  const Case cases[] = {
      {1, {}, nullptr, {"chkopndoc", "photovideo D1,non,0,0,0,0,0"}},
      {0, {}, p2v::kNoDocumentMessage, {"chkopndoc"}},
      {1, {true, false, "", ""}, p2v::kNoSourceMessage, {"chkopndoc"}},
      {0, {true, true, src, ""}, p2v::kNoDestinationMessage, {"chkopndoc"}},
      {1, {true, false, src, src + "/"}, p2v::kSameFolderMessage, {"chkopndoc"}},
      {1, {true, false, tree_.Path("src2"), src}, p2v::kSameFolderMessage, {"chkopndoc"}},
      {0, {true, true, src, src + "/dst2"}, p2v::kInsideSourceMessage, {"chkopndoc"}},
      {0, {true, true, tree_.Path("gone"), dst}, p2v::kSourceMissingMessage, {"chkopndoc"}},
      {0, {true, true, src, tree_.Path("gone")}, p2v::kDestinationMissingMessage, {"chkopndoc"}},
      // A document open and "Run on folder": the folder, not the document.
      {1, {true, false, src, dst}, nullptr, {"chkopndoc", "opendoc src/same.jpg"}},
      // Inside the source is harmless while its sub-folders are left alone.
      {0, {true, false, src, src + "/dst2"}, nullptr, {"chkopndoc", "opendoc src/same.jpg"}},
      {0, {true, true, tree_.Path("empty"), dst}, nullptr, {"chkopndoc"}},
  };
  for (const Case& c : cases) {
    recorder_.documents = c.documents;
    rt_.messages.shown.clear();
    EXPECT_EQ(Run(c.choice), c.message == nullptr) << c.choice.destination;
    Log log = recorder_.Take();
    log.resize(std::min(log.size(), c.log.size()));
    EXPECT_EQ(log, c.log) << c.choice.destination;
    EXPECT_EQ(rt_.messages.Texts(), c.message ? Log{c.message} : Log{}) << c.choice.destination;
  }
}

TEST_F(PhotoVideoRunTest, FilesTheHostCannotOpenOrSaveAreNamedOnceAtTheEnd) {
  recorder_.documents = 1;  // the user's own document stays in front of a failed open
  recorder_.unopenable = {"src/c.jpg", "src/sub/d.jpg"};
  recorder_.unsavable = {"dst/B.jpg"};
  // While the message waits for the user, the host has been told the run is over, so that it
  // has given back what it kept for the run.
  std::vector<std::string> toldWhileShown;
  rt_.messages.onShow = [&](const platform::MessageBoxRequest&) {
    toldWhileShown.push_back(recorder_.ahead.back());
  };
  EXPECT_TRUE(Run(Folders(true)));
  EXPECT_EQ(toldWhileShown, Log{"ahead"});
  EXPECT_EQ(recorder_.Take(), Join({{"chkopndoc", "opendoc src/sub/d.jpg"},
                                    Converted("sub/a.jpg", "a.jpg"),
                                    Converted("same.jpg", "same.jpg"),
                                    {"opendoc src/c.jpg"},
                                    Converted("B.jpg", "B.jpg"),
                                    Converted("a.jpg", "a.jpg"),
                                    Converted(".inv/f.jpg", "f.jpg")}));
  EXPECT_EQ(rt_.messages.Texts(),
            Log{std::string(p2v::kSkippedHeading) +
                "\rsub/d.jpg: it could not be opened.\rc.jpg: it could not be opened."
                "\rB.jpg: \"dst/B.jpg\" could not be written."});
}

TEST_F(PhotoVideoRunTest, AConversionThatFailsClosesTheDocumentWithoutSaving) {
  recorder_.onScript = [](const std::string& script) {
    if (script == "photovideo") throw platform::RuntimeError("Out of memory.");
  };
  EXPECT_TRUE(Run({true, false, tree_.Path("src/sub"), tree_.Path("dst")}));
  recorder_.onScript = nullptr;
  // The save script closes what it cannot save; with no file name it writes nothing.
  EXPECT_EQ(
      recorder_.Take(),
      (Log{"chkopndoc", "opendoc src/sub/d.jpg", "photovideo D1,non,0,0,0,0,0", "closewithsave ",
           "opendoc src/sub/a.jpg", "photovideo D1,non,0,0,0,0,0", "closewithsave "}));
  EXPECT_EQ(rt_.messages.Texts(), Log{std::string(p2v::kSkippedHeading) +
                                      "\rd.jpg: Out of memory.\ra.jpg: Out of memory."});
}

// An output that leads, through a link or as a second name of a file, to one of the run's
// pictures (its own, one converted before it, one still to come) is not written: the item is
// named with the picture it would replace. A picture of a sub-folder is one only when the run
// takes sub-folders.
TEST_F(PhotoVideoRunTest, AnOutputThatLeadsToAnyPictureOfTheRunIsPassedOver) {
  tree_.Make({"dst/c.jpg -> ../src/c.jpg", "dst/B.jpg -> ../src/up/src/c.jpg",
              "dst/a.jpg -> ../src/sub/d.jpg"});
  ASSERT_EQ(link(tree_.Path("src/a.jpg").c_str(), tree_.Path("dst/same.jpg").c_str()), 0);
  const std::string over = ": its frame would be saved over ";
  const std::string another = ", another picture of this run.";
  EXPECT_TRUE(Run(Folders(false)));
  EXPECT_EQ(recorder_.Take(), Join({{"chkopndoc"}, Converted("a.jpg", "a.jpg")}));
  EXPECT_EQ(rt_.messages.Texts(),
            Log{std::string(p2v::kSkippedHeading) + "\rsame.jpg" + over + "a.jpg" + another +
                "\rc.jpg" + over + "it.\rB.jpg" + over + "c.jpg" + another});
  rt_.messages.shown.clear();
  EXPECT_TRUE(Run(Folders(true)));
  EXPECT_EQ(
      recorder_.Take(),
      Join({{"chkopndoc"}, Converted("sub/d.jpg", "d.jpg"), Converted(".inv/f.jpg", "f.jpg")}));
  EXPECT_EQ(rt_.messages.Texts(),
            Log{std::string(p2v::kSkippedHeading) + "\rsub/a.jpg" + over + "sub/d.jpg" + another +
                "\rsame.jpg" + over + "a.jpg" + another + "\rc.jpg" + over + "it.\rB.jpg" + over +
                "c.jpg" + another + "\ra.jpg" + over + "sub/d.jpg" + another});
}

TEST_F(PhotoVideoRunTest, TheSkippedMessageCountsWhatItDoesNotName) {
  std::vector<std::string> names;
  for (int i = 0; i < 17; ++i) {
    names.push_back("many/" + std::string(1, static_cast<char>('a' + i)) + ".txt");
    tree_.Make({names.back()});
    recorder_.unopenable.insert(names.back());
  }
  EXPECT_TRUE(Run({true, false, tree_.Path("many"), tree_.Path("dst")}));
  ASSERT_EQ(rt_.messages.Texts().size(), 1u);
  const std::string text = rt_.messages.Texts()[0];
  EXPECT_NE(text.find("\rq.txt: it could not be opened.\r"), std::string::npos);  // named first
  EXPECT_EQ(text.find("b.txt"), std::string::npos);
  EXPECT_EQ(text.substr(text.rfind('\r')), "\rand 2 more.");
}

TEST_F(PhotoVideoRunTest, AFolderThatCannotBeReadIsNamed) {
  // .inv is listed with its folder, then goes before the walk comes to it.
  recorder_.onScript = [this](const std::string& script) {
    if (script == "opendoc") std::filesystem::remove_all(tree_.Path("src/.inv"));
  };
  EXPECT_TRUE(Run(Folders(true)));
  recorder_.onScript = nullptr;
  EXPECT_EQ(rt_.messages.Texts(),
            Log{std::string(p2v::kSkippedHeading) + "\r.inv: the folder could not be read."});
}

}  // namespace
