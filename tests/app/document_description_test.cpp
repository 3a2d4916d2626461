/*
 * Checks how the image host's comma-separated document description is split into fields when the
 * name and the path may contain commas themselves. Literal answers cover complete, short and empty
 * texts through one helper that compares every field and the folder derived from the path. A last
 * test obtains the answer from the test host through the script wrapper, so that writing and
 * reading are checked together.
 */
#include <gtest/gtest.h>

#include "../host/host_fixture.h"
#include "app/vxm_module.h"
#include "scripts/bridge.h"

namespace {

// The first eight members follow the order of the answer; folder is not part of it but is what
// Folder() should derive from the path.
struct Expected {
  const char *width, *height, *resolution, *mode, *name, *path, *channels, *pixelAspect, *folder;
};

void ExpectFields(const std::string& text, const Expected& e) {
  // Puts the answer into any failure message, since all cases share the same checks below.
  SCOPED_TRACE("\"" + text + "\"");
  const DocumentDescription d = ParseDocumentDescription(text);
  EXPECT_EQ(d.width, e.width);
  EXPECT_EQ(d.height, e.height);
  EXPECT_EQ(d.resolution, e.resolution);
  EXPECT_EQ(d.mode, e.mode);
  EXPECT_EQ(d.name, e.name);
  EXPECT_EQ(d.path, e.path);
  EXPECT_EQ(d.channels, e.channels);
  EXPECT_EQ(d.pixelAspect, e.pixelAspect);
  // The folder is the path up to and including its last "/", and empty when there is none.
  EXPECT_EQ(d.Folder(), e.folder);
}

TEST(DocumentDescription, FieldsAroundCommasInTheNameAndThePath) {
  struct Case {
    std::string text;
    Expected e;
  };
  // In the second case, taking four fields from the front and two from the back leaves
  // "a,b.psd,/d/a,b.psd". The path must end with "/" and the name, which makes the name "a,b.psd"
  // and the path "/d/a,b.psd", although the first comma would have split it after "a".
  const Case cases[] = {
      {"720.0,486.0,72.0,RGB,still.psd,/home/ed/Stills/still.psd,3,0.9",
       {"720.0", "486.0", "72.0", "RGB", "still.psd", "/home/ed/Stills/still.psd", "3", "0.9",
        "/home/ed/Stills/"}},
      {"1920.0,1080.0,72.0,RGB,a,b.psd,/d/a,b.psd,4,1.0",
       {"1920.0", "1080.0", "72.0", "RGB", "a,b.psd", "/d/a,b.psd", "4", "1.0", "/d/"}},
      {"720.0,540.0,72.0,RGB,t.psd,/Jobs, 2024/News,Sport/t.psd,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", "t.psd", "/Jobs, 2024/News,Sport/t.psd", "4", "1.0",
        "/Jobs, 2024/News,Sport/"}},
      {"720.0,540.0,72.0,RGB,,x,.psd,/a,b/,x,.psd,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", ",x,.psd", "/a,b/,x,.psd", "4", "1.0", "/a,b/"}},
      // The name is also the end of an earlier piece of the path: the one after "/" counts.
      {"720.0,540.0,72.0,RGB,b.psd,/x/a,b.psd/b.psd,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", "b.psd", "/x/a,b.psd/b.psd", "4", "1.0", "/x/a,b.psd/"}},
      {"720.0,540.0,72.0,RGB,p.psd,/p.psd,3,1.1",
       {"720.0", "540.0", "72.0", "RGB", "p.psd", "/p.psd", "3", "1.1", "/"}},
      // A path that does not end with the name starts at the first "/".
      {"720.0,540.0,72.0,RGB,a,b,/x/c.psd,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", "a,b", "/x/c.psd", "4", "1.0", "/x/"}},
      // Neither: the first comma splits them.
      {"720.0,540.0,72.0,RGB,a,b,c,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", "a", "b,c", "4", "1.0", ""}},
      // A path with no folder in it has no folder to save into.
      {"720.0,540.0,72.0,RGB,t.psd,t.psd,4,1.0",
       {"720.0", "540.0", "72.0", "RGB", "t.psd", "t.psd", "4", "1.0", ""}},
  };
  for (const Case& c : cases) ExpectFields(c.text, c.e);
}

TEST(DocumentDescription, EmptyAndShortAnswersGiveEmptyFields) {
  // Missing fields come back empty, and those that are present keep their places from the front.
  ExpectFields("", {"", "", "", "", "", "", "", "", ""});
  ExpectFields("720.0", {"720.0", "", "", "", "", "", "", "", ""});
  ExpectFields("720.0,486.0,72.0", {"720.0", "486.0", "72.0", "", "", "", "", "", ""});
  // Commas alone still separate fields, all of them empty.
  ExpectFields(",,,,,,,", {"", "", "", "", "", "", "", "", ""});
  // Without the two closing fields, the name and path must not be mistaken for the channels and
  // pixel aspect.
  ExpectFields("720.0,486.0,72.0,RGB,s.psd,/a/s.psd",
               {"720.0", "486.0", "72.0", "RGB", "s.psd", "/a/s.psd", "", "", "/a/"});
  // With one closing field, "4" is the channels and the pixel aspect stays empty.
  ExpectFields("720.0,486.0,72.0,RGB,s.psd,/a/s.psd,4",
               {"720.0", "486.0", "72.0", "RGB", "s.psd", "/a/s.psd", "4", "", "/a/"});
}

using DocumentDescriptionFromHost = HostTest;

// What the image host answers for a document saved under commas is read back as it was.
TEST_F(DocumentDescriptionFromHost, CommasInTheNameAndFolderOfASavedDocument) {
  host::Document& d = host_.NewDocument(720, 486, 0.9);
  // Commas stand in both folders and in the name, so the split has to find the name at the end of
  // the path.
  d.path = "/Jobs,2024/Lower third, news/Name, Title.psd";
  d.name = "Name, Title.psd";
  // This alpha channel counts towards the 4 channels expected below.
  d.alpha = host::Channel(720, 486, 255);
  const DocumentDescription desc = ParseDocumentDescription(getdocinfo({}));
  EXPECT_EQ(desc.width, "720.0");
  EXPECT_EQ(desc.height, "486.0");
  EXPECT_EQ(desc.name, "Name, Title.psd");
  // Compared with the document's own path, so the text must survive the round trip unchanged.
  EXPECT_EQ(desc.path, d.path);
  EXPECT_EQ(desc.channels, "4");
  EXPECT_EQ(desc.pixelAspect, "0.9");
  EXPECT_EQ(desc.Folder(), "/Jobs,2024/Lower third, news/");
}

}  // namespace
