#include <gtest/gtest.h>

#include <clocale>

#include "platform/text.h"

TEST(Text, EqualityIgnoresLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (Case c : {Case{"ERROR", "error", true},
                 {"960 x 720 DVCPRO HD 720P", "960 x 720 DVCPRO HD 720p", true},
                 {"8BIM", "8bim", true},
                 {"Ärger", "ärger", true},
                 {"abc", "abcd", false},
                 {"", "", true},
                 {"a", "b", false}}) {
    EXPECT_EQ(platform::StrEq(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

// Where capitals and small letters do not simply alternate, and scripts beyond Latin.
TEST(Text, EqualityFoldsByUnicodesTable) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (Case c : {Case{"ł", "Ń", false},  // U+0142 / U+0143: neighbours, not a pair
                 {"Ł", "ł", true},       // U+0141 / U+0142: a capital on an odd code point
                 {"Ĺ", "ĺ", true},       // U+0139, the first of that run
                 {"Ň", "ň", true},       // U+0147, its last
                 {"ŉ", "Ŋ", false},      // U+0149 folds to nothing; U+014A starts a run again
                 {"Ÿ", "ÿ", true},       // U+0178 folds back to Latin-1
                 {"Ź", "ź", true},       // U+0179
                 {"Ž", "ž", true},       // U+017D
                 {"ž", "ſ", false},      // U+017E / U+017F
                 {"ſ", "S", true},       // the long s is an s
                 {"ẞ", "ß", true},
                 {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
                 {"ς", "σ", true},
                 {"ДОКУМЕНТ", "документ", true},
                 {"\xE2\x84\xAA"
                  "elvin",
                  "kelvin", true},   // the Kelvin sign
                 {"İ", "i", false},  // no one-letter folding
                 {"Ǆ", "ǆ", true},
                 {"ǅ", "ǆ", true}}) {
    EXPECT_EQ(platform::StrEq(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(Text, NumbersUseTheCLocaleWhateverTheUserHas) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may not exist; the test holds either way
  EXPECT_EQ(platform::FormatFixed(720, 1), "720.0");
  EXPECT_EQ(platform::FormatFixed(16.0 / 15.0, 1), "1.1");
  EXPECT_EQ(platform::FormatFixed(0.9, 1), "0.9");
  EXPECT_EQ(platform::FormatInt(-42), "-42");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(Text, ControlCharactersAreWrittenOutAndNothingElseIs) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain name.jpg", "plain name.jpg"},
      {"two\rlines\n.jpg", "two\\rlines\\n.jpg"},
      {"tab\there", "tab\\there"},
      {"esc\x1B[31m", "esc\\x1B[31m"},
      {"del\x7F", "del\\x7F"},
      {"nel\xC2\x85", "nel\\x85"},  // a line end of the second block
      {"sep\xE2\x80\xA8para\xE2\x80\xA9", "sep\\u2028para\\u2029"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
       "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},  // letters stay as they are
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(platform::EscapeControlCharacters(text), shown) << shown;
}
