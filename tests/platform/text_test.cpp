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
