/*
 * Checks the strings the query scripts return, from no open document to several at once. The tests
 * open documents through host_ and set their fields directly. The scripts are given no document,
 * so the answers describe the one opened last, except for the count of open documents.
 */
#include "host_fixture.h"
#include "scripts/bridge.h"

namespace {

using QueryTest = HostTest;

TEST_F(QueryTest, NoDocument) {
  EXPECT_EQ(scriptingchk({}), "8.0");
  EXPECT_EQ(chkopndoc({}), "0");
  EXPECT_EQ(getdocinfo({}), "");
  EXPECT_EQ(gettxtlyr({}), "");
  EXPECT_EQ(cntlyrs({}), "");
}

TEST_F(QueryTest, DocumentDescriptions) {
  struct Case {
    const char* what;
    int w, h;
    double aspect;
    bool alpha;
    std::string path;
    std::string expected;
  };
  // The last field is the pixel aspect to one decimal, so 16/15 (about 1.067) reads 1.1. The field
  // before it is the channel count, 3, or 4 with alpha.
  const std::vector<Case> cases = {
      {"never saved", 720, 486, 1.0, false, "", ""},
      {"non-square, three channels", 720, 486, 0.9, false, "/home/pat/still.psd",
       "720.0,486.0,72.0,RGB,still.psd,/home/pat/still.psd,3,0.9"},
      {"square, four channels", 720, 540, 1.0, true, "/x/t.psd",
       "720.0,540.0,72.0,RGB,t.psd,/x/t.psd,4,1.0"},
      {"PAL pixels are not square", 720, 576, 16.0 / 15.0, false, "/p.psd",
       "720.0,576.0,72.0,RGB,p.psd,/p.psd,3,1.1"},
      {"a comma in the name is written as it is", 1920, 1080, 1.0, false, "/d/a,b.psd",
       "1920.0,1080.0,72.0,RGB,a,b.psd,/d/a,b.psd,3,1.0"},
  };
  for (const Case& c : cases) {
    host::Document& d = host_.NewDocument(c.w, c.h, c.aspect);
    d.path = c.path;
    if (!c.path.empty()) d.name = c.path.substr(c.path.find_last_of('/') + 1);
    if (c.alpha) d.alpha = host::Channel(c.w, c.h, 255);
    EXPECT_EQ(getdocinfo({}), c.expected) << c.what;
  }
  // No case closes its document, so all five are still open.
  EXPECT_EQ(chkopndoc({}), "5");
}

TEST_F(QueryTest, TextLayersOutsideLayerSetsFromTheTop) {
  host::Document& d = host_.NewDocument(64, 48);
  auto add = [&](const char* name, bool text, const char* set) {
    host::Layer l;
    l.name = name;
    l.pixels = host::Raster(64, 48);
    if (text) l.text = host::TextStyle{};
    l.layerSet = set;
    d.layers.push_back(l);
  };
  EXPECT_EQ(cntlyrs({}), "1");
  add("Title", true, "");
  add("Logo", false, "");
  add("Inside", true, "Lower third");
  add("Name", true, "");
  // Name was added last, so it comes first; Logo has no text and Inside belongs to a set.
  EXPECT_EQ(gettxtlyr({}), "Name,Title");
  // Unlike the text list, the count takes in every layer: the first one plus the four added.
  EXPECT_EQ(cntlyrs({}), "5");
}

TEST_F(QueryTest, UnknownScriptDoesNothingAndIsLogged) {
  host_.NewDocument(10, 10);
  SaveTarga24bitSP({"/nowhere.tga"});  // not a query; the host may or may not implement it
  platform::ScriptRun run;
  run.number = 207;  // a number no script has
  EXPECT_EQ(host_.RunScript(run), "");
  // Calling back() on an empty log is undefined, so the test must stop here if nothing was logged.
  ASSERT_FALSE(hostLog_.empty());
  EXPECT_NE(hostLog_.back().find("207"), std::string::npos);
}

}  // namespace
