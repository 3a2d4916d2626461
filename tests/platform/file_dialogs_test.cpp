// Where the file dialogs start: in the folder of what they are about, else where the user last
// chose for the same purpose, else at home.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/test_services.h"

namespace {

TEST(FileDialogFolders, StartWhereTheirPurposeLastLeftOff) {
  platform::FakeRuntime rt;
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkpath("a") && QDir(tmp.path()).mkpath("b"));
  const std::string a = tmp.path().toStdString() + "/a/", b = tmp.path().toStdString() + "/b/";
  const std::string home = QDir::homePath().toStdString() + "/";
  const platform::FileType list{"Title list", ".vxm", "", ""};
  const platform::FileType image{"Images", ".png", "", ""};
  auto started = [&rt] { return rt.files.asked.back().folder; };

  platform::SelectFolder("Photos");
  EXPECT_EQ(started(), home);  // nothing chosen yet
  rt.files.answers = {a};
  platform::SelectFolder("Photos");
  platform::SelectFolder("Photos");
  EXPECT_EQ(started(), a);
  platform::SelectFolder("Frames");
  EXPECT_EQ(started(), home) << "another purpose";
  platform::SelectFolder("Photos");  // cancelled: remembers nothing new
  EXPECT_EQ(started(), a);

  // Files: the same type of file is the same purpose, saved or opened.
  rt.files.answers = {b + "promo.vxm"};
  platform::GetSaveFile("Save the title list as:", "Untitled", {list});
  platform::GetOpenFile({list}, "Replace the rows with a title list:");
  EXPECT_EQ(started(), b);
  platform::GetOpenFile({image}, "Open");
  EXPECT_EQ(started(), home);

  // The folder of what it is about comes first; one that has gone gives way.
  platform::GetSaveFile("Save the title list as:", "Untitled", {list}, a);
  EXPECT_EQ(started(), a);
  platform::GetSaveFile("Save the title list as:", "Untitled", {list}, a + "gone/");
  EXPECT_EQ(started(), b);
}

}  // namespace
