#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/config_folder.h"
#include "ftp/favourites.h"
#include "platform/controls.h"
#include "platform/folders.h"
#include "platform/test_services.h"
#include "platform/window.h"

namespace {

using ftp::Favourite;
using ftp::FavouritesFile;

class FavouritesTest : public ConfigFolderTest {
 protected:
  std::string Path() const { return ftp::FavouritesFilePath(); }
};

// Two favourites: a 7-character password (two fillers), and an empty one (nine fillers). The
// passwords' encoded form is the file's: files written earlier must keep reading.
const FavouritesFile kTwo{"Studio",
                          {{"Studio", "ftp.example.com", "/incoming", "promo", "s3cret!"},
                           {"Backup", "10.0.0.7", "", "", ""}}};
const char kTwoFile[] =
    "Studio\n"
    "Studio\tftp.example.com\t/incoming\tpromo\tE49FDEFEEDF8BE1DD72ED5\t7\n"
    "Backup\t10.0.0.7\t\t\tEF96F9B606AE1BC92BDA29E449F141065C16\t0\n";

void ExpectSame(const FavouritesFile& got, const FavouritesFile& want) {
  EXPECT_EQ(got.defaultName, want.defaultName);
  ASSERT_EQ(got.favourites.size(), want.favourites.size());
  for (size_t i = 0; i < want.favourites.size(); ++i) {
    const Favourite &g = got.favourites[i], &w = want.favourites[i];
    EXPECT_EQ(std::vector<std::string>({g.name, g.server, g.path, g.login, g.password}),
              std::vector<std::string>({w.name, w.server, w.path, w.login, w.password}))
        << "favourite " << i;
  }
}

TEST_F(FavouritesTest, TheFileIsWrittenByteExactPrivateAndReadsBack) {
  std::string error;
  ASSERT_TRUE(ftp::WriteFavouritesFile(kTwo, &error)) << error;
  EXPECT_EQ(ReadAll(Path()), kTwoFile);
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing else is left in the folder (no temporary file).
  int entries = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(platform::PreferencesFolder()))
    ++entries;
  EXPECT_EQ(entries, 1);

  const auto read = ftp::ReadFavouritesFile();
  ASSERT_TRUE(read);
  ExpectSame(*read, kTwo);
  // No list and no default: one empty line.
  ASSERT_TRUE(ftp::WriteFavouritesFile({}, &error));
  EXPECT_EQ(ReadAll(Path()), "\n");
}

TEST_F(FavouritesTest, PasswordsRoundTripAndTheirEncodingFitsALine) {
  const std::string cases[] = {"",         "a",           "1234567",
                               "12345678", "~*~*",        "pässwörd",
                               "密码",     "p\xC3\xA4ss", std::string(200, 'x') + "é"};
  for (const std::string& p : cases) {
    SCOPED_TRACE(p);
    const std::string encoded = ftp::EncodePassword(p);
    EXPECT_EQ(encoded.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(encoded.find(p.empty() ? std::string("\t") : p), std::string::npos);
    const int n = ftp::CharacterCount(p);
    // Short passwords are lengthened to 18 - n characters, longer ones kept.
    const size_t bytes = p.size() + (n < 8 ? 2 * (9 - n) : 0);
    EXPECT_EQ(encoded.size(), 2 * bytes);
    EXPECT_EQ(ftp::DecodePassword(encoded, std::to_string(n)), p);
  }
  EXPECT_EQ(ftp::CharacterCount("pässwörd"), 8);
  // Another key reads something else: the key is the application's setting.
  const std::string encoded = ftp::EncodePassword("12345678");
  TheApp().favouriteskey = "another";
  EXPECT_NE(ftp::DecodePassword(encoded, "8"), "12345678");
}

TEST_F(FavouritesTest, DamagedFilesReadAsFarAsTheyGo) {
  const std::string pw7 = "E49FDEFEEDF8BE1DD72ED5";
  struct Case {
    std::string text;
    FavouritesFile want;
    int leftOut = 0;
  };
  const Case cases[] = {
      {"", {}},
      {"Studio", {"Studio", {}}},
      {"Studio\n", {"Studio", {}}},
      // Fewer fields: the missing ones are empty, a missing length means an empty password.
      {"\nA\tB\n", {"", {{"A", "B", "", "", ""}}}},
      {"\nA\tB\t/p\tl\t" + pw7 + "\n", {"", {{"A", "B", "/p", "l", ""}}}},
      {"\nA\tB\t/p\tl\t" + pw7 + "\t\n", {"", {{"A", "B", "/p", "l", ""}}}},
      {"\nA\tB\t/p\tl\t" + pw7 + "\tx\n", {"", {{"A", "B", "/p", "l", ""}}}},
      // A length of 8 or more takes the decoded text whole (fillers and all).
      {"\nA\tB\t\t\t" + ftp::EncodePassword("12345678") + "\t99\n",
       {"", {{"A", "B", "", "", "12345678"}}}},
      // Windows line ends, a last line without one, a blank line.
      {"D\r\nA\tB\t\t\t" + pw7 + "\t7\r\n\nC\tS",
       {"D", {{"A", "B", "", "", "s3cret!"}, {"C", "S", "", "", ""}}}},
      // A password field that is not hexadecimal reads no further than it can.
      {"\nA\tB\t\t\tzz\t3\n", {"", {{"A", "B", "", "", ""}}}},
      // Lines the writer could not have written are no favourites: they are left out and
      // counted (no server, no name, a control character in a field).
      {"D\ngarbage\nA\tB\n\tB\nC\tS\x01\nE\tS\t/p\x7f\n\x89PNG\r\n\x1a\n",
       {"D", {{"A", "B", "", "", ""}}},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int leftOut = -1;
    ExpectSame(ftp::DecodeFavouritesFile(c.text, &leftOut), c.want);
    EXPECT_EQ(leftOut, c.leftOut);
  }
  std::string problem = "before";
  EXPECT_FALSE(ftp::ReadFavouritesFile(&problem));  // no file
  EXPECT_EQ(problem, "");
  // A file too large to be a favourites file is not read at all, not even in part.
  WriteAll(Path(), "\n" + std::string(4 << 20, 'A') + "\tB\n");
  EXPECT_FALSE(ftp::ReadFavouritesFile(&problem));
  EXPECT_EQ(problem, "\"" + Path() + "\" is larger than 4 MB, too large to be read.");
}

TEST_F(FavouritesTest, FieldsThatWouldBreakTheFileAreRefused) {
  ASSERT_TRUE(ftp::WriteFavouritesFile(kTwo, nullptr));
  const Favourite good{"Studio", "ftp.example.com", "/in", "promo", "pw"};
  auto with = [&](auto change) {
    Favourite f = good;
    change(f);
    return f;
  };
  const Favourite bad[] = {
      with([](Favourite& f) { f.name = ""; }),
      with([](Favourite& f) { f.server = ""; }),
      with([](Favourite& f) { f.name = "a\tb"; }),
      with([](Favourite& f) { f.server = "host\n"; }),
      with([](Favourite& f) { f.path = "/in\r"; }),
      with([](Favourite& f) { f.login = "x\x01y"; }),
      with([](Favourite& f) { f.password = "pw\tx"; }),
      with([](Favourite& f) { f.password = "pw\x7f"; }),
      with([](Favourite& f) { f.path = "a\xC2\x85"; }),  // NEXT LINE
  };
  EXPECT_EQ(ftp::FavouriteProblem(good), "");
  for (const Favourite& f : bad) {
    SCOPED_TRACE(f.name + "|" + f.server + "|" + f.path + "|" + f.login);
    EXPECT_NE(ftp::FavouriteProblem(f), "");
    std::string error;
    EXPECT_FALSE(ftp::WriteFavouritesFile({"", {good, f}}, &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(ReadAll(Path()), kTwoFile);
  }
}

TEST_F(FavouritesTest, AFileOthersCanReadIsMadeTheOwnersAloneAsItIsRead) {
  // Written by an older version or another tool: the passwords must not stay readable to
  // others until Done rewrites the file. The owner's own rights stay (a locked file too).
  const struct {
    mode_t found, after;
  } cases[] = {{0644, 0600}, {0604, 0600}, {0660, 0600}, {0444, 0400}, {0600, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found);
    ASSERT_TRUE(ftp::WriteFavouritesFile(kTwo, nullptr));
    ASSERT_EQ(chmod(Path().c_str(), c.found), 0);
    const auto read = ftp::FindFavourite("backup");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->server, "10.0.0.7");
    struct stat st {};
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.after);
    chmod(Path().c_str(), 0600);
  }
}

TEST_F(FavouritesTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  ASSERT_TRUE(ftp::WriteFavouritesFile(kTwo, nullptr));
  const std::string folder = platform::PreferencesFolder();
  const FavouritesFile other{"", {{"New", "new.example.com", "", "", "pw"}}};
  std::string error;
  if (geteuid() != 0) {  // root writes into any folder
    chmod(folder.c_str(), 0555);
    EXPECT_FALSE(ftp::WriteFavouritesFile(other, &error));
    chmod(folder.c_str(), 0755);
    EXPECT_NE(error.find("permission"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(Path()), kTwoFile);
  }
  // A file the user locked is not replaced.
  chmod(Path().c_str(), 0400);
  error.clear();
  EXPECT_FALSE(ftp::WriteFavouritesFile(other, &error));
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  chmod(Path().c_str(), 0600);
  EXPECT_EQ(ReadAll(Path()), kTwoFile);
}

// A window holding one favourites popup, as the save window does.
class PopupWindow : public platform::Window {
 public:
  PopupWindow() : platform::Window("popupwindow") {}
  platform::PopupMenu* popup = nullptr;

 protected:
  void Layout() override {}
  void CreateControls() override {
    popup = &Add<platform::PopupMenu>("ftpmenu", platform::Rect{0, 0, 200, 24},
                                      std::vector<std::string>{"kept"});
  }
};

TEST_F(FavouritesTest, ThePopupSelectsTheLastFavouriteNamedAsTheDefault) {
  platform::FakeRuntime rt;
  PopupWindow& w = platform::MakeWindow<PopupWindow>();
  platform::PopupMenu& popup = *w.popup;
  popup.SetListIndex(0);
  ftp::FillFavouritesPopup(popup);  // no file: rows and selection stay
  EXPECT_EQ(popup.ListCount(), 1);
  EXPECT_EQ(popup.ListIndex(), 0);

  const FavouritesFile file{"Studio",
                            {{"studio", "one.example.com", "", "", ""},
                             {"Other", "two.example.com", "", "", ""},
                             {"STUDIO", "three.example.com", "", "", ""}}};
  ASSERT_TRUE(ftp::WriteFavouritesFile(file, nullptr));
  ftp::FillFavouritesPopup(popup);
  ASSERT_EQ(popup.ListCount(), 3);
  EXPECT_EQ(popup.ListIndex(), 2);
  EXPECT_EQ(ftp::FindFavourite("studio")->server, "three.example.com");
  EXPECT_EQ(ftp::FindFavourite("other")->server, "two.example.com");
  EXPECT_FALSE(ftp::FindFavourite("Studio B"));

  // A default that no favourite carries selects nothing.
  ASSERT_TRUE(ftp::WriteFavouritesFile({"Gone", file.favourites}, nullptr));
  ftp::FillFavouritesPopup(popup);
  EXPECT_EQ(popup.ListCount(), 3);
  EXPECT_EQ(popup.ListIndex(), -1);
  w.Close();
}

}  // namespace
