/*
 * Checks that calling a script by its C++ name gives the engine the right script number, call form
 * and argument types, and that answers and errors come back untouched. The fixture installs a
 * recording engine around each of its tests, so a call through the bridge ends up in that engine's
 * list of runs, which Describe turns into one line of text to compare. The last test needs no
 * engine: it reads the script table itself and checks its numbering and its lookups.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/errors.h"
#include "platform/script_runtime.h"
#include "scripts/bridge.h"

namespace {

// Records what reaches the engine and answers queries with a fixed text.
class RecordingEngine : public platform::ScriptEngine {
 public:
  std::string RunScript(const platform::ScriptRun& run) override {
    // A copy is kept, so the run can still be examined after the call that made it has returned.
    runs.push_back(run);
    return answer;
  }
  std::vector<platform::ScriptRun> runs;
  std::string answer;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::SetScriptEngine(&engine_); }
  // The engine is a member of the fixture and dies with it, so the earlier one must be put back
  // before a pointer to a dead engine is left installed.
  void TearDown() override { platform::SetScriptEngine(previous_); }
  RecordingEngine engine_;
  platform::ScriptEngine* previous_ = nullptr;
};

// The prefixes keep the integer 5 ("i:5") apart from the text "5" ("s:5"). The script number is
// left out, so tests compare it separately.
std::string Describe(const platform::ScriptRun& run) {
  std::string s = run.parameterised ? "param" : "plain";
  s += run.function ? " function" : " execute";
  for (const auto& a : run.args)
    s += a.isInteger ? " i:" + std::to_string(a.integer) : " s:" + a.text;
  return s;
}

TEST_F(BridgeTest, ListsReachTheScriptAsTheRuntimeMeans) {
  struct Case {
    const char* what;
    ScriptParams params;
    std::string expected;
  };
  // Only integers travel as integers; the other kinds here become text. The colour 255, 0, 16
  // becomes the hex bytes FF, 00, 10 after a leading 00, hence &h00FF0010.
  const std::vector<Case> cases = {
      {"empty list runs without parameters", {}, "plain execute"},
      {"integers stay integers, in order", {720, 486}, "param execute i:720 i:486"},
      {"a string that looks like a number stays a string", {"5"}, "param execute s:5"},
      {"boolean goes as its text", {true}, "param execute s:True"},
      {"double goes as its text", {1.5}, "param execute s:1.5"},
      {"colour goes as its text", {platform::Color{255, 0, 16}}, "param execute s:&h00FF0010"},
      {"mixed", {"/a/b.tga", "0.9"}, "param execute s:/a/b.tga s:0.9"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a size of one proves this call ran exactly one script.
    engine_.runs.clear();
    letterbox(c.params);
    ASSERT_EQ(engine_.runs.size(), 1u) << c.what;
    EXPECT_EQ(engine_.runs[0].number, 172) << c.what;
    EXPECT_EQ(Describe(engine_.runs[0]), c.expected) << c.what;
  }
}

TEST_F(BridgeTest, FourteenIntegersArriveInOrder) {
  hdasdsg({1, 40, 30, 100, 50, 2, 255, 0, 0, 100, 0, 255, 0, 50});
  ASSERT_EQ(engine_.runs.size(), 1u);
  EXPECT_EQ(engine_.runs[0].number, 260);
  EXPECT_EQ(Describe(engine_.runs[0]),
            "param execute i:1 i:40 i:30 i:100 i:50 i:2 i:255 i:0 i:0 i:100 i:0 i:255 i:0 i:50");
}

TEST_F(BridgeTest, QueryAnswersComeBackUnchanged) {
  // An empty answer, one padded with spaces and one with commas: the bridge may neither trim nor
  // split them.
  for (std::string answer : {"", " 8.0 ", "720.0,486.0,72.0,RGB,a,b,3,0.9"}) {
    engine_.answer = answer;
    EXPECT_EQ(getdocinfo({}), answer);
    EXPECT_EQ(Describe(engine_.runs.back()), "plain function");
    EXPECT_EQ(engine_.runs.back().number, 180);
  }
  engine_.answer = "x";
  EXPECT_EQ(scriptingchk({7}), "x");
  EXPECT_EQ(Describe(engine_.runs.back()), "param function i:7");
}

// A nil list differs from an empty one: {} runs the script without parameters, while nil raises
// before the engine is reached.
TEST_F(BridgeTest, MissingListRunsNothingAndRaises) {
  EXPECT_THROW(mkalpha(ScriptParams::Nil()), platform::NilObjectException);
  EXPECT_THROW(cntlyrs(ScriptParams::Nil()), platform::NilObjectException);
  EXPECT_TRUE(engine_.runs.empty());
}

TEST_F(BridgeTest, RuntimeErrorsPassThroughUnchanged) {
  struct Failing : platform::ScriptEngine {
    std::string RunScript(const platform::ScriptRun&) override {
      throw platform::RuntimeError("The disk is full.");
    }
  } failing;
  // The returned engine is not needed: previous_ still holds the one from before SetUp, and
  // TearDown restores that.
  platform::SetScriptEngine(&failing);
  try {
    SaveTarga24bitSP({"/x/y.tga"});
    FAIL() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "The disk is full.");
  }
}

TEST(ScriptTable, HoldsEveryScriptOnceWithTheSixGaps) {
  const auto& table = scripts::Table();
  EXPECT_EQ(table.size(), 160u);
  std::set<int> numbers;
  std::set<std::string> names;
  int queries = 0;
  for (const auto& s : table) {
    numbers.insert(s.number);
    names.insert(s.name);
    queries += s.kind == scripts::Kind::Query;
  }
  EXPECT_EQ(numbers.size(), 160u);
  EXPECT_EQ(names.size(), 160u);
  EXPECT_EQ(queries, 5);
  // 168 to 333 is 166 numbers, less six gaps 160. As the table also holds 160 distinct numbers,
  // none can lie outside this range.
  for (int n = 168; n <= 333; ++n) {
    const bool gap = n == 198 || n == 207 || n == 209 || n == 220 || n == 255 || n == 259;
    EXPECT_EQ(numbers.count(n) == 0, gap) << n;
  }
  struct Known {
    const char* name;
    int number;
  };
  // The first entry names its type so that the braced list has one to deduce; the others follow
  // it.
  for (Known k : {Known{"sndtxttolyr", 168},
                  {"cntlyrs", 213},
                  {"graphichd22", 203},
                  {"hd3sdvidstill", 318},
                  {"SaveTIFF24bitDVL", 250},
                  {"SaveBMP32bitSP", 333},
                  {"SaveTIFF32bitPAL", 236},
                  {"SaveTIFF32bitPALL", 243},
                  {"SavePSD24bitHD2", 303},
                  {"photovideo", 266},
                  {"hdbnspsdsg", 289}}) {
    const auto* info = scripts::FindByName(k.name);
    ASSERT_NE(info, nullptr) << k.name;
    EXPECT_EQ(info->number, k.number) << k.name;
  }
  // Pointers are compared, so the all-capitals name must lead to the very entry that the number
  // gives, not to an equal copy.
  EXPECT_EQ(scripts::FindByName("SAVEBMP32BITSP"), scripts::FindByNumber(333));
}

}  // namespace
