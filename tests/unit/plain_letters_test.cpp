#include "core/plain_letters.h"

#include <gtest/gtest.h>

#include "core/cp1257.h"

using namespace core;

TEST(PlainLetters, EveryTableEntry) {
  const std::pair<unsigned char, char> table[] = {
      {0xC0, 'A'}, {0xC1, 'I'}, {0xC6, 'E'}, {0xC8, 'C'}, {0xCB, 'E'}, {0xD0, 'S'}, {0xD8, 'U'}, {0xDB, 'U'},
      {0xDE, 'Z'}, {0xE0, 'a'}, {0xE1, 'i'}, {0xE6, 'e'}, {0xE8, 'c'}, {0xEB, 'e'}, {0xF0, 's'}, {0xF8, 'u'},
      {0xFB, 'u'}, {0xFE, 'z'}, {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'},
  };
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string expected = in;
    for (auto [from, to] : table)
      if (from == b) expected = std::string(1, to);
    EXPECT_EQ(ToPlainLetters(in), expected) << b;
    changed += expected != in;
  }
  EXPECT_EQ(changed, 22);
}

TEST(PlainLetters, TextsKeepTheirLengthAndSettle) {
  EXPECT_EQ(ToPlainLetters(cp("Pradėti žaidimą")), "Pradeti zaidima");
  EXPECT_EQ(ToPlainLetters(cp("Žaidimo valdymas klaviatūra")), "Zaidimo valdymas klaviatura");
  EXPECT_EQ(ToPlainLetters(""), "");
  EXPECT_EQ(ToPlainLetters("Be raidziu 123"), "Be raidziu 123");
  std::string other = cp("ĀÖāö");  // Baltic letters outside the table stay
  EXPECT_EQ(ToPlainLetters(other), other);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string once = ToPlainLetters(all);
  EXPECT_EQ(once.size(), all.size());
  EXPECT_EQ(ToPlainLetters(once), once);
}
