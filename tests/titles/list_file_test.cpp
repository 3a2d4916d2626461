#include "titles/list_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "titles/text_import.h"

namespace {

using titles::ReadListFile;

// Two rows: "Ann" alone, then five values of which the fourth is empty.
const std::string kTwoRows(
    "\x03"
    "Ann\0\0\0\0"
    "\x02"
    "Bo\x01"
    "c\x03"
    "dee\x00\x05"
    "\xC3\xA9t\xC3\xA9",
    8 + 3 + 2 + 4 + 1 + 6);

TEST(ListFile, KnownRowsGiveKnownBytesAndReadBack) {
  const TitleRows rows = {{"Ann", "", "", "", ""}, {"Bo", "c", "dee", "", "\xC3\xA9t\xC3\xA9"}};
  EXPECT_EQ(titles::EncodeListFile(rows), kTwoRows);
  const auto read = ReadListFile(kTwoRows);
  EXPECT_EQ(read.rows, rows);
  EXPECT_FALSE(read.endedInsideRow);
  EXPECT_FALSE(read.readAsMacRoman);

  EXPECT_EQ(titles::EncodeListFile({}), "");
  EXPECT_TRUE(ReadListFile("").rows.empty());
  EXPECT_EQ(titles::EncodeListFile({TitleRow{}}), std::string(5, '\0'));
  EXPECT_EQ(ReadListFile(std::string(5, '\0')).rows, TitleRows{TitleRow{}});
}

TEST(ListFile, AFileThatStopsInsideARowKeepsWhatWasReadAndSaysSo) {
  struct Case {
    size_t keep;  // bytes of kTwoRows left
    TitleRow lastRow;
  };
  const Case cases[] = {
      {8 + 3 + 2, {"Bo", "c", "", "", ""}},      // between two values
      {8 + 3 + 2 + 2, {"Bo", "c", "", "", ""}},  // inside a value's bytes
      {8 + 1, {"", "", "", "", ""}},             // inside the first value of a row
  };
  for (const Case& c : cases) {
    const auto read = ReadListFile(std::string_view(kTwoRows).substr(0, c.keep));
    ASSERT_EQ(read.rows.size(), 2u) << c.keep;
    EXPECT_EQ(read.rows[0], (TitleRow{"Ann", "", "", "", ""}));
    EXPECT_EQ(read.rows[1], c.lastRow) << c.keep;
    EXPECT_TRUE(read.endedInsideRow);
  }
  // A length byte that promises more than the whole file holds.
  const auto read = ReadListFile(
      "\xFF"
      "abc");
  EXPECT_TRUE(read.endedInsideRow);
  EXPECT_EQ(read.rows, TitleRows{TitleRow{}});
}

TEST(ListFile, AValueOf300BytesIsCutAtACharacterBoundary) {
  // 254 ASCII bytes, then "é" (2 bytes) straddling the 255th byte, then more.
  const std::string value = std::string(254, 'a') + "\xC3\xA9" + std::string(44, 'b');
  ASSERT_EQ(value.size(), 300u);
  const TitleRows rows = {{value, "x", "", "", ""}};
  EXPECT_EQ(titles::CountValuesTooLong(rows), 1);
  const std::string bytes = titles::EncodeListFile(rows);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 254);
  const auto read = ReadListFile(bytes);
  EXPECT_FALSE(read.endedInsideRow);
  EXPECT_EQ(read.rows, (TitleRows{{std::string(254, 'a'), "x", "", "", ""}}));
  EXPECT_EQ(titles::CountValuesTooLong({{std::string(255, 'a'), "", "", "", ""}}), 0);
}

TEST(ListFile, BytesThatAreNotUtf8AreReadAsMacRoman) {
  // "Café" and "naïve" as an old version stored them.
  const auto read = ReadListFile(
      "\x04"
      "Caf\x8E\x05"
      "na\x95ve\0\0\0");
  EXPECT_TRUE(read.readAsMacRoman);
  EXPECT_EQ(read.rows, (TitleRows{{"Caf\xC3\xA9", "na\xC3\xAFve", "", "", ""}}));
}

// Beyond the rows asked for, a list is refused whole as soon as one more row begins; a text
// gives one row more than asked, no further, so its reader never holds all of a huge file.
TEST(ListFile, ReadersStopOneRowBeyondTheLimit) {
  const std::string empty(5, '\0');
  std::string longest;
  for (int v = 0; v < 5; ++v) longest += '\xFF' + std::string(255, 'x');
  ASSERT_EQ(longest.size(), titles::MaxListFileBytes(1));
  const struct {
    std::string bytes;
    size_t rows;  // read, or 0 when refused
    bool tooMany;
  } lists[] = {
      {empty + empty, 2, false},
      {empty + empty + empty, 0, true},
      {empty + empty + "\x01", 0, true},  // a third row begun and cut short
      {longest + longest, 2, false},
  };
  for (const auto& c : lists) {
    const titles::ListFileContents read = ReadListFile(c.bytes, 2);
    EXPECT_EQ(read.rows.size(), c.rows) << c.bytes.size();
    EXPECT_EQ(read.tooManyRows, c.tooMany) << c.bytes.size();
  }
  const std::pair<const char*, size_t> texts[] = {
      {"a\nb", 2}, {"a\nb\n", 2}, {"a\nb\nc", 3}, {"a\nb\nc\nd\ne\n", 3}};
  for (const auto& [text, rows] : texts) EXPECT_EQ(titles::ParseTabText(text, 2)->size(), rows);
}

TEST(ListFile, ASavedListGetsTheExtensionWhenItHasNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"/t/Untitled", "/t/Untitled.vxm"}, {"/t/news.vxm", "/t/news.vxm"},
      {"/t/NEWS.VXM", "/t/NEWS.VXM"},     {"/t/news.txt", "/t/news.txt.vxm"},
      {"/t.vxm/list", "/t.vxm/list.vxm"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(titles::WithListExtension(in), out) << in;
}

TEST(TextImport, LinesEndWithLfCrOrCrLf) {
  const TitleRows expected = {
      {"a", "b", "", "", ""}, {"c", "", "", "", ""}, {"", "", "", "", ""}, {"d", "", "", "", ""}};
  for (const char* text : {"a\tb\nc\n\nd\n", "a\tb\rc\r\rd", "a\tb\r\nc\r\n\r\nd\r\n"})
    EXPECT_EQ(titles::ParseTabText(text), expected) << text;
  EXPECT_TRUE(titles::ParseTabText("")->empty());
  EXPECT_EQ(titles::ParseTabText("\n")->size(), 1u);
}

TEST(TextImport, FieldsBeyondTheFifthAreDroppedAndTabsSeparateEmptyValues) {
  EXPECT_EQ(titles::ParseTabText("1\t2\t3\t4\t5\t6\t7"), (TitleRows{{"1", "2", "3", "4", "5"}}));
  EXPECT_EQ(titles::ParseTabText("\tb\t\td"), (TitleRows{{"", "b", "", "d", ""}}));
}

// The encodings lists come in, each as its row or its refusal (nothing): "Jürgen Weiß" and "€"
// written by Windows, by the classic Mac OS, as UTF-8 and as spreadsheets' "Unicode text".
TEST(TextImport, EncodingsAndFilesThatAreNoText) {
  using std::string_literals::operator""s;
  const TitleRows names = {{"J\xC3\xBCrgen Wei\xC3\x9F", "\xE2\x82\xAC 5", "", "", ""},
                           {"Fran\xC3\xA7ois", "", "", "", ""}};
  const TitleRows cafe = {{"Caf\xC3\xA9", "x", "", "", ""}};
  const struct {
    const char* what;
    std::string bytes;
    std::optional<TitleRows> rows;
  } cases[] = {
      {"UTF-8", "J\xC3\xBCrgen Wei\xC3\x9F\t\xE2\x82\xAC 5\nFran\xC3\xA7ois\n", names},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9\tx",
       cafe},
      {"Windows-1252, CR LF", "J\xFCrgen Wei\xDF\t\x80 5\r\nFran\xE7ois\r\n", names},
      {"Windows-1252, one line", "Caf\xE9\tx", cafe},
      {"Mac Roman, CR", "J\x9Frgen Wei\xA7\t\xDB 5\rFran\x8Dois\r", names},
      {"UTF-16 with its mark",
       "\xFF\xFE"
       "C\0a\0f\0\xE9\0\t\0x\0\r\0\n\0"s,
       cafe},
      {"UTF-16 without a mark", "C\0a\0f\0\xE9\0\t\0x\0\r\0\n\0"s, cafe},
      {"UTF-16 big-endian without a mark", "\0C\0a\0f\0\xE9\0\t\0x"s, cafe},
      {"a PNG renamed",
       "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xDE"s, std::nullopt},
      {"a stray NUL in 8-bit text", "Ann\0"s, std::nullopt},
      {"control characters", "Ann\x01\x02\tBo", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(titles::ParseTabText(c.bytes), c.rows) << c.what;
}

}  // namespace
