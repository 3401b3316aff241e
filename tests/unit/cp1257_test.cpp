#include "core/cp1257.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core;

TEST(Cp1257, EveryDefinedByteSurvivesUtf8AndBack) {
  int undefined = 0;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    if (unicodeOf(static_cast<unsigned char>(b)) == 0xFFFD) {
      ++undefined;
      EXPECT_EQ(toUtf8(one), "\xEF\xBF\xBD") << b;
      continue;
    }
    auto back = fromUtf8(toUtf8(one));
    ASSERT_TRUE(back) << b;
    EXPECT_EQ(*back, one) << b;
  }
  EXPECT_EQ(undefined, 12);  // 0x81 0x83 0x88 0x8A 0x8C 0x90 0x98 0x9A 0x9C 0x9F 0xA1 0xA5
}

TEST(Cp1257, LithuanianLettersAndTableSpots) {
  EXPECT_EQ(cp("ĄČĘĖĮŠŲŪŽąčęėįšųūž"),
            "\xC0\xC8\xC6\xCB\xC1\xD0\xD8\xDB\xDE\xE0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE");
  EXPECT_EQ(unicodeOf(0x8E), U'\u02C7');
  EXPECT_EQ(unicodeOf(0xC2), U'\u0100');  // Ā
  EXPECT_EQ(unicodeOf(0x80), U'\u20AC');
  EXPECT_EQ(unicodeOf(0xA1), U'\uFFFD');
  EXPECT_EQ(toUtf8("\xD0" "a\xFE"), "Šaž");
}

TEST(Cp1257, RejectsWhatTheCodePageCannotHoldAndBrokenUtf8) {
  struct Case {
    std::string in;
    std::size_t offset;
  };
  const Case cases[] = {
      {"ab\xD0\x96", 2},          // Cyrillic Ж
      {"a\xC3\xB1", 1},           // ñ
      {"ok\xEF\xBF\xBD", 2},      // the replacement character itself
      {"x\x80", 1},               // stray continuation byte
      {"xy\xC4", 2},              // cut short
      {"\xC0\xAF", 0},            // overlong '/'
      {"\xED\xA0\x80", 0},        // surrogate
      {"a\xF4\x90\x80\x80", 1},   // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    std::size_t off = 999;
    EXPECT_FALSE(fromUtf8(c.in, &off)) << c.in;
    EXPECT_EQ(off, c.offset) << c.in;
  }
  EXPECT_THROW(cp("Ж"), std::logic_error);
}
