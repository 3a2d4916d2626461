/*
 * Pins down the byte layout of the user preferences file and how the program behaves when that
 * file is missing, damaged or cannot be written. A known settings record and its hand-written
 * bytes serve as the reference: tests encode the one, decode the other, or cut and patch the bytes
 * to reach one field. Some tests call the encoder and decoder directly, others go through TheApp()
 * and a real file in the test's configuration folder. Fields have no tags, so each is found only
 * by the lengths of those before it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "app/app.h"
#include "app/prefs_file.h"
#include "app/vxm_module.h"
#include "config_folder.h"
#include "platform/test_services.h"

namespace {

// Turns pairs of hex digits into bytes, skipping spaces between pairs. A space inside a pair would
// break the grouping. The result is a std::string, so zero bytes are kept like any others.
std::string Hex(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Takes the bit pattern of the double and emits its highest byte first, whatever the byte order of
// the machine. For example, 620 becomes 40 83 60 followed by five zero bytes.
std::string BigEndianDouble(double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  std::string out;
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

// A known settings record and its file, byte for byte.
void SetKnownRecord(App& a) {
  a.windowposition = "200,200";
  a.NewFile = 2, a.VideoStill = 12, a.Filter = 5, a.alphapref = 2, a.blurpref = 3;
  a.grabpref = 1, a.controlpref = 2, a.myserialport = 1;
  a.savefiletype = 4, a.savefileformat = 3, a.pksavefiletype = 1, a.pksavefileformat = 2;
  a.hdsgpref = 2, a.shortcutkeys = 1, a.modkey = 2;
  a.enablequicksave = 1, a.quicksavetype = 1, a.defaultalpha = 1;
  a.defaultsavedir = "/home/ed/Out/";
  a.miniview = 1;
  a.miniposition = "40,60";
  a.defaultsepfiles = 1, a.autoalpha = 1;
  a.p2vformat = 6, a.p2vpar = 1, a.p2vborder = 20, a.p2vr = 255, a.p2vg = 128, a.p2vb = 0;
  a.minibutton4 = 2, a.p2valpha = 1, a.bugbool = 1;
  a.bugx = 620, a.bugy = -40, a.bugw = 100, a.bugh = 1000000;
  a.gridopacity = 100, a.gridr = 255, a.gridg = 0, a.gridb = 7;
  a.boxopacity = 50, a.boxr = 1, a.boxg = 2, a.boxb = 3, a.bugtype = 2;
}

// A text is a two-byte count, high byte first, and then its bytes; the small settings take one
// byte each and the four bug coordinates an eight-byte double each. That makes 46 fields in 102
// bytes. Changing a text in the known record moves every offset after it, so the constants below
// must follow.
const std::string kKnownFile =
    Hex("0007 3230302c323030"                                    // windowposition "200,200"
        "02 0c 05 02 03 01 02 01 04 03 01 02 02 01 02 01 01 01"  // NewFile .. defaultalpha
        "000d 2f686f6d652f65642f4f75742f"                        // defaultsavedir "/home/ed/Out/"
        "01"                                                     // miniview
        "0005 34302c3630"                                        // miniposition "40,60"
        "01 01 06 01 14 ff 80 00 02 01 01"                       // defaultsepfiles .. bugbool
        "4083600000000000 c044000000000000"                      // bugx 620, bugy -40
        "4059000000000000 412e848000000000"                      // bugw 100, bugh 1000000
        "64 ff 00 07 32 01 02 03 02");                           // gridopacity .. bugtype

// Byte offsets in kKnownFile.
constexpr size_t kSaveDirAt = 27, kBugxAt = 61, kGridOpacityAt = 93;

// Every stored setting 9 and every text "keep": shows which fields a short read left alone.
App KeepRecord() {
  const std::string keep = Hex("0004 6b656570");
  // Follows the file's field order: text, 18 bytes, text, 1 byte, text, 11 bytes, four doubles, 9
  // bytes. In std::string(18, 9) the first number is the count and the second the byte value.
  std::string bytes = keep + std::string(18, 9) + keep + std::string(1, 9) + keep +
                      std::string(11, 9) + BigEndianDouble(9) + BigEndianDouble(9) +
                      BigEndianDouble(9) + BigEndianDouble(9) + std::string(9, 9);
  App a;
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_EQ(DecodeUserPrefs(bytes, a), kUserPrefsFieldCount);
  return a;
}

using PrefsFileTest = ConfigFolderTest;

TEST_F(PrefsFileTest, KnownRecordIsWrittenAndReadByteForByte) {
  App& app = TheApp();
  SetKnownRecord(app);
  // Run-time values are never stored, whatever they are at quit.
  app.replacefile = app.pkopen = app.devicepresent = true;
  app.webversion = "2.1";
  app.WritePrefs();

  const std::string path = Config() + "/Vexmoor PRO/Vexmoor PRO 2.0 User Prefs";
  EXPECT_EQ(UserPrefsPath(), path);
  EXPECT_EQ(ReadAll(path), kKnownFile);

  ResetApp();
  TheApp().ReadPrefs();
  // Encoding the record that was read back compares all stored fields at once. The separate checks
  // below cover a negative number, a large one and a text as they stand in memory.
  EXPECT_EQ(EncodeUserPrefs(TheApp()), kKnownFile);
  EXPECT_EQ(TheApp().bugy, -40);
  EXPECT_EQ(TheApp().bugh, 1000000);
  EXPECT_EQ(TheApp().defaultsavedir, "/home/ed/Out/");
  EXPECT_FALSE(TheApp().replacefile || TheApp().pkopen || TheApp().devicepresent);
  EXPECT_EQ(TheApp().webversion, "");
}

TEST_F(PrefsFileTest, FirstStartWithoutAFileGivesZerosAndTheGridDefaults) {
  TheApp().ReadPrefs();
  // Reading alone leaves the opacities and reds at zero when there is no file; this later step
  // supplies the 100s and 255s expected below.
  VXMModule::FixOpacityValues();
  const App& app = TheApp();
  // Every stored setting zero or empty but the two opacities (100) and the two reds (255).
  EXPECT_EQ(EncodeUserPrefs(app), Hex("0000") + std::string(18, 0) + Hex("0000 00 0000") +
                                      std::string(11 + 32, 0) + Hex("64 ff 00 00 64 ff 00 00 00"));
  EXPECT_TRUE(app.windowposition.empty() && app.miniposition.empty());
  EXPECT_FALSE(app.replacefile || app.pkopen || app.devicepresent);
  EXPECT_TRUE(app.webversion.empty());
  EXPECT_FALSE(std::filesystem::exists(UserPrefsPath())) << "reading makes no file";
}

// ReadUserPrefs does not reset the record when no file exists: values already in memory stay,
// apart from windowposition.
TEST_F(PrefsFileTest, MissingFileClearsOnlyThePalettePosition) {
  App& app = TheApp();
  SetKnownRecord(app);
  app.ReadUserPrefs();
  App expected;
  SetKnownRecord(expected);
  expected.windowposition.clear();
  EXPECT_EQ(EncodeUserPrefs(app), EncodeUserPrefs(expected));
}

// Decoding returns the number of complete fields and stores nothing from a partial one. A length
// of 8 holds the count 7 but only six characters, so no field is read; a length of 9 completes the
// first text. At kBugxAt + 7 one byte of the double is missing, so 33 fields are read and bugx
// keeps its 9.
TEST_F(PrefsFileTest, ShortFileStopsAtTheFirstIncompleteFieldAndKeepsTheRest) {
  struct Case {
    size_t length;
    int fieldsRead;
    std::function<void(const App&)> check;
  };
  const std::vector<Case> cases = {
      {0, 0, [](const App& a) { EXPECT_EQ(a.windowposition, "keep"); }},
      {1, 0, [](const App& a) { EXPECT_EQ(a.windowposition, "keep"); }},
      {8, 0, [](const App& a) { EXPECT_EQ(a.windowposition, "keep"); }},
      {9, 1,
       [](const App& a) {
         EXPECT_EQ(a.windowposition, "200,200");
         EXPECT_EQ(a.NewFile, 9);
       }},
      {kSaveDirAt + 1, 19,
       [](const App& a) {
         EXPECT_EQ(a.defaultalpha, 1);
         EXPECT_EQ(a.defaultsavedir, "keep");
       }},
      {kSaveDirAt + 14, 19, [](const App& a) { EXPECT_EQ(a.defaultsavedir, "keep"); }},
      {kBugxAt + 7, 33,
       [](const App& a) {
         EXPECT_EQ(a.bugbool, 1);
         EXPECT_EQ(a.bugx, 9);
       }},
      {kGridOpacityAt, 37,
       [](const App& a) {
         EXPECT_EQ(a.bugh, 1000000);
         EXPECT_EQ(a.gridopacity, 9);
       }},
      {kKnownFile.size() - 1, 45,
       [](const App& a) {
         EXPECT_EQ(a.boxb, 3);
         EXPECT_EQ(a.bugtype, 9);
       }},
      {kKnownFile.size(), 46, [](const App& a) { EXPECT_EQ(a.bugtype, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    App a = KeepRecord();
    EXPECT_EQ(DecodeUserPrefs(std::string_view(kKnownFile).substr(0, c.length), a), c.fieldsRead);
    c.check(a);
  }

  // The same through the file: start-up goes on with what the file held.
  platform::FakeRuntime rt;
  // Starting from non-zero values tells a field that was left alone from one that was set to zero.
  TheApp() = KeepRecord();
  WriteAll(UserPrefsPath(), kKnownFile.substr(0, kBugxAt + 3));
  TheApp().ReadUserPrefs();
  EXPECT_EQ(TheApp().p2valpha, 1);
  EXPECT_EQ(TheApp().bugx, 9);
}

// A damaged file (cut short, empty, with bytes after its fields, or another file altogether)
// is said once, with the name of its copy kept beside; the settings it held are read and the
// others keep their defaults, and the file is sound again at once, so the next start says
// nothing. A sound file is never copied.
TEST_F(PrefsFileTest, ADamagedFileIsSaidOnceAndKeptBeside) {
  const std::string path = UserPrefsPath();
  const std::string damaged[] = {
      kKnownFile.substr(0, kBugxAt + 3),
      "",
      kKnownFile + "x",
      std::string(kUserPrefsMaxSize + 10, '\0'),
      std::string(300, '\xff'),
  };
  // The cases differ in what they still yield. The known file with an extra "x" has all its fields
  // and yet counts as damaged, while in the 300 bytes of ff the first text claims 65535 bytes and
  // no field can be read.
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    platform::FakeRuntime rt;
    // Removes the copy of the previous case, so that the one compared below comes from this case.
    std::filesystem::remove(path + " (damaged)");
    WriteAll(path, bytes);
    ResetApp();
    TheApp().ReadPrefs();
    EXPECT_EQ(rt.messages.Texts(), std::vector<std::string>{std::string(kDamagedUserPrefsMessage) +
                                                            "  The damaged file is kept as \"" +
                                                            path + " (damaged)\"."});
    EXPECT_EQ(ReadAll(path + " (damaged)"), bytes);
    // ReadPrefs itself has already rewritten the file from the settings now in memory; no call to
    // WritePrefs is needed.
    EXPECT_EQ(ReadAll(path), EncodeUserPrefs(TheApp()));
    ResetApp();
    TheApp().ReadPrefs();
    // The same FakeRuntime is still collecting, so a count of 1 means that the second start added
    // no message.
    EXPECT_EQ(rt.messages.Texts().size(), 1u);
  }
  EXPECT_EQ(TheApp().bugtype, 0);  // the last file held no setting

  platform::FakeRuntime rt;
  std::filesystem::remove(path + " (damaged)");
  WriteAll(path, kKnownFile);
  TheApp().ReadPrefs();
  EXPECT_EQ(rt.messages.Texts(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(path + " (damaged)"));
  EXPECT_EQ(TheApp().bugtype, 2);
}

// Fractions are cut toward zero, so 12.75 gives 12 and -12.75 gives -12. The range has to be
// tested before the conversion, because converting a double that does not fit an int32_t is
// undefined in C++. 2147483647 is the last value kept and 2147483648 already reads as 0.
TEST_F(PrefsFileTest, DoublesThatAreNotFiniteOrDoNotFitReadAsZero) {
  struct Case {
    double stored;
    int32_t read;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {3e9, 0},
      {-3e9, 0},
      {2147483648.0, 0},
      {1e300, 0},
      {2147483647.0, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {12.75, 12},
      {-12.75, -12},
      {-0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string bytes = kKnownFile;
    // Eight bytes replace eight, so the later fields do not move. The record starts with 9 in
    // bugy, which shows that a 0 was really stored and the field not just skipped.
    bytes.replace(kBugxAt + 8, 8, BigEndianDouble(c.stored));  // bugy
    App a = KeepRecord();
    ASSERT_EQ(DecodeUserPrefs(bytes, a), kUserPrefsFieldCount);
    EXPECT_EQ(a.bugy, c.read);
    // The fields around it are read from their own places.
    EXPECT_EQ(a.bugx, 620);
    EXPECT_EQ(a.bugw, 100);
    EXPECT_EQ(a.bugtype, 2);
  }
}

// Wrapping would turn 256 into 0, 300 into 44 and -1 into 255, all plausible settings; clamping
// gives 255, 255 and 0 instead.
TEST_F(PrefsFileTest, ByteFieldsAreClampedNotWrapped) {
  struct Case {
    int32_t value;
    unsigned char stored;
  };
  const Case cases[] = {{0, 0},  {255, 255}, {256, 255},       {300, 255},    {-1, 0},
                        {-5, 0}, {999, 255}, {INT32_MAX, 255}, {INT32_MIN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    App a;
    SetKnownRecord(a);
    a.gridopacity = c.value;
    const std::string bytes = EncodeUserPrefs(a);
    // The fixed offset read next is only meaningful while the encoded length is unchanged.
    ASSERT_EQ(bytes.size(), kKnownFile.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[kGridOpacityAt]), c.stored);
  }
}

// The two-byte count limits a text to 65535 bytes. If 70000 were written as it is, the count would
// wrap to 4464 and the fields after it would be read from the middle of the text. The cut also
// never splits a UTF-8 character: 65534 letters and a two-byte one make 65536, so the whole
// character is dropped and 65534 bytes remain.
TEST_F(PrefsFileTest, LongTextsAreCutAtACharacterBoundary) {
  const std::string a65534(65534, 'a');
  struct Case {
    std::string text;
    size_t kept;
  };
  const Case cases[] = {
      {std::string(65535, 'a'), 65535},
      {std::string(70000, 'a'), 65535},
      {a65534 + "é", 65534},                   // two bytes, the second would not fit
      {a65534 + "\xf0\x9f\x8e\xac", 65534},    // four bytes
      {std::string(65533, 'a') + "é", 65535},  // ends exactly at the limit
      {a65534.substr(0, 65532) + "日本", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    App a;
    SetKnownRecord(a);
    a.defaultsavedir = c.text;
    App back;
    ASSERT_EQ(DecodeUserPrefs(EncodeUserPrefs(a), back), kUserPrefsFieldCount);
    EXPECT_EQ(back.defaultsavedir, c.text.substr(0, c.kept));
    EXPECT_EQ(back.miniposition, "40,60");
    EXPECT_EQ(back.bugtype, 2);
  }
}

TEST_F(PrefsFileTest, NonAsciiSaveFolderSurvivesAndLaterFieldsStayInPlace) {
  const std::string folder = "/home/zoë/Ausgabe – Nachrichten/日本/";
  SetKnownRecord(TheApp());
  TheApp().defaultsavedir = folder;
  TheApp().WriteUserPrefs();

  const std::string bytes = ReadAll(UserPrefsPath());
  // The casts matter where char is signed: a byte of 80 hex or more would otherwise become
  // negative and spoil the combined count.
  const size_t length = (static_cast<unsigned char>(bytes[kSaveDirAt]) << 8) |
                        static_cast<unsigned char>(bytes[kSaveDirAt + 1]);
  EXPECT_EQ(length, folder.size()) << "the count is of bytes, not characters";

  ResetApp();
  TheApp().ReadUserPrefs();
  EXPECT_EQ(TheApp().defaultsavedir, folder);
  EXPECT_EQ(TheApp().miniposition, "40,60");
  EXPECT_EQ(TheApp().bugh, 1000000);
  EXPECT_EQ(TheApp().bugtype, 2);
}

TEST_F(PrefsFileTest, WritingReplacesTheFileWholeAndTwiceGivesTheSameBytes) {
  const std::string path = UserPrefsPath();
  // Much longer than the 102 bytes written next, so a write that did not replace the old content
  // would leave a tail of x's.
  WriteAll(path, std::string(5000, 'x'));
  SetKnownRecord(TheApp());
  TheApp().WriteUserPrefs();
  const std::string first = ReadAll(path);
  TheApp().WriteUserPrefs();
  EXPECT_EQ(ReadAll(path), first);
  EXPECT_EQ(first, kKnownFile);
  // Nothing but the file is left in the folder.
  int entries = 0;
  // A temporary file left by the write, or a copy of the old content, would show up as a second
  // entry.
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(Config() + "/Vexmoor PRO"))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(PrefsFileTest, AFolderThatCannotBeMadeLeavesTheProgramGoingOn) {
  // The configuration folder lies under a plain file, so nothing can be made there.
  WriteAll(Config() + "/plain", "x");
  setenv("XDG_CONFIG_HOME", (Config() + "/plain/config").c_str(), 1);

  SetKnownRecord(TheApp());
  std::string error;
  // Called directly first to obtain the reason, which the message shown by WritePrefs must then
  // repeat word for word.
  EXPECT_FALSE(SaveUserPrefs(TheApp(), &error));
  EXPECT_FALSE(error.empty());
  platform::FakeRuntime rt;
  TheApp().WritePrefs();  // returns: quitting goes on, once the user was told
  EXPECT_EQ(rt.messages.Texts(),
            std::vector<std::string>{"Your preferences could not be saved.  " + error});

  TheApp().ReadPrefs();  // no file to be read there
  // A file that cannot be reached is treated like a missing one: the palette position is cleared
  // and the other settings in memory stay.
  EXPECT_EQ(TheApp().windowposition, "");
  EXPECT_EQ(TheApp().bugh, 1000000);
}

}  // namespace
