/*
 * Checks that an entry line, four score digits followed by a name, survives the trip into an
 * internet token and back, and that damaged tokens are refused. Two literal tokens fix the
 * encoding itself, which a round trip alone would not notice changing. The last test covers the
 * web addresses and their percent encoding.
 */
#include "core/token.h"

#include <gtest/gtest.h>

#include "core/cp1257.h"

using namespace core;

TEST(Token, EveryEntryLineShapeDecodesAgain) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string names[] = {
      "",
      "Jonas Jonaitis",
      "{x} $-. }{",
      "Zaidejas1234567890123456",   // 24
      "ABCDEFGHIJKLMNOPQRSTUVWXY",  // the longest the field takes, 25
      cp("Šarūnas Žemaitė"),
      allBytes,
  };
  int checked = 0;
  for (int cycle = 1; cycle <= 98; ++cycle)
    for (char d = '0'; d <= '9'; ++d)
      for (char n = '1'; n <= '7'; ++n)
        for (const auto& name : names) {
          std::string line = std::string{char('0' + cycle / 10), char('0' + cycle % 10), d, n} + name;
          std::string token = InternetToken(line);
          auto back = DecodeInternetToken(token);
          // ASSERT stops at the first failure, as the loops make 48020 lines.
          ASSERT_TRUE(back) << line;
          ASSERT_EQ(*back, line);
          ASSERT_GT(token.size(), line.size() + 1);
          for (int i = 0; i < 4; ++i) ASSERT_FALSE(token[i] >= '0' && token[i] <= '9') << line;
          ++checked;
        }
  EXPECT_EQ(checked, 98 * 10 * 7 * 7);
}

// The results server reads these tokens: the constants must never drift.
TEST(Token, KnownTokensStayTheSame) {
  EXPECT_EQ(InternetToken("0244Ona"), "/mxxNm`|024");
  EXPECT_EQ(InternetToken("0133Jonas Jonaitis"), "/QKKInm`rzInm`hshr|58/");
}

TEST(Token, DamagedTokensAreRejected) {
  std::string token = InternetToken("0244Ona");
  std::string changed = token;
  // Changes a single character and keeps the length, so only a check on the content can reject it.
  changed[5] = static_cast<char>(changed[5] + 1);
  EXPECT_FALSE(DecodeInternetToken(changed));
  EXPECT_FALSE(DecodeInternetToken(""));
  EXPECT_FALSE(DecodeInternetToken("abc"));
  EXPECT_FALSE(DecodeInternetToken(token.substr(0, token.size() - 1)));
}

TEST(Token, Addresses) {
  EXPECT_EQ(PercentEncode("Az09-._~"), "Az09-._~");
  // The byte 0xE0 must give exactly two hex digits, even where char is signed.
  EXPECT_EQ(PercentEncode(std::string("a b&=/?%\x1F\xE0", 10)), "a%20b%26%3D%2F%3F%25%1F%E0");
  EXPECT_EQ(ResultPageAddress("https://x.lt", "a&b|"), "https://x.lt/top.php?pl=a%26b%7C&n=3");
  // A base with or without a closing slash must lead to the same address.
  EXPECT_EQ(ResultPageAddress("https://x.lt/", "Q"), "https://x.lt/top.php?pl=Q&n=3");
  EXPECT_EQ(InternetTableAddress("https://x.lt"), "https://x.lt/top.php");
  EXPECT_EQ(InternetTableAddress("https://x.lt/"), "https://x.lt/top.php");
}
