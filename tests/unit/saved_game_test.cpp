/*
 * Checks the text forms a game is kept in: the packed score, the save record that begins with such
 * a score, and the names a player may type. Most tests run a table of inputs through one loop, and
 * packing is tested together with unpacking so that the two stay inverse. Packing throws on
 * numbers out of range, while the parsers return an empty result, since damaged text is an
 * expected input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "core/packed_score.h"
#include "core/points.h"
#include "core/save_record.h"

using namespace core;

TEST(PackedScore, PackAndUnpack) {
  struct Case {
    int cycle;
    std::int32_t points;
    const char* packed;
  };
  // The four characters are two digits of cycle, the first digit of the points and their number of
  // digits. 221 in cycle 12 gives 12, 2 and 3, so "1223"; zero points give "01" after the cycle.
  const Case cases[] = {
      {1, 0, "0101"}, {1, 7654321, "0177"}, {12, 221, "1223"}, {3, 1, "0311"},
      {1, 321, "0133"}, {2, 4321, "0244"},  {98, 6654321, "9867"}, {10, 21, "1022"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackScore(c.cycle, c.points), c.packed);
    auto u = UnpackScore(c.packed);
    ASSERT_TRUE(u) << c.packed;
    EXPECT_EQ(*u, (Unpacked{c.cycle, c.points, TotalScoreFor(c.points, c.cycle)})) << c.packed;
  }
  // The total includes the cycles before: a finished second cycle is 7654321 + 7654321.
  EXPECT_EQ(UnpackScore("0277")->total, 2 * 7654321);
  EXPECT_THROW(PackScore(100, 1), std::out_of_range);
  EXPECT_THROW(PackScore(1, -1), std::out_of_range);
}

TEST(PackedScore, UnpackRejectsDamagedText) {
  for (const char* bad : {"", "013", "01333", "0011", "0110", "0118", "01a3", " 133", "01-3"})
    EXPECT_FALSE(UnpackScore(bad)) << bad;
}

TEST(PackedScore, EveryPointOfACycleIsReachableAndSurvivesPacking) {
  std::int32_t points = 0;
  for (;;) {
    EXPECT_TRUE(IsReachableRoundPoints(points)) << points;
    // These cycles cover both sides of the step from one digit to two, where the leading zero
    // matters.
    for (int cycle : {1, 9, 10, 98}) {
      auto u = UnpackScore(PackScore(cycle, points));
      ASSERT_TRUE(u);
      EXPECT_EQ(u->roundPoints, points);
      EXPECT_EQ(u->cycle, cycle);
    }
    // The loop leaves on equality, so the steps must land exactly on kCyclePoints.
    if (points == kCyclePoints) break;
    points += StepForPoints(points).pointStep;
  }
  for (std::int32_t bad : {2, 12, 31, 421, 5321, 1000, 8654321, -1, 7654322})
    EXPECT_FALSE(IsReachableRoundPoints(bad)) << bad;
}

TEST(SaveRecord, TheExampleRecord) {
  SavedGame g;
  g.cycle = 1;
  g.roundPoints = 221;
  g.help1Left = 2;
  g.skipHelp = true;
  g.answerShown[1] = false;
  g.questionNumber = StoredQuestionNumber(57, 100);
  // The record reads as 0123 for the score, 2 removals left, 1 for skipHelp, 101 for the three
  // answers shown and 56 for the question.
  EXPECT_EQ(BuildSaveRecord(g), "01232110156");
  std::string error;
  auto back = ParseSaveRecord("01232110156", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, g);
  // The stored number is one less than the one given, so 57 becomes 56, and 0 wraps round to the
  // count instead of going negative.
  EXPECT_EQ(StoredQuestionNumber(0, 120), 120);
  EXPECT_EQ(StoredQuestionNumber(1, 120), 0);
}

TEST(SaveRecord, AcceptedShapes) {
  struct Case {
    const char* line;
    int cycle;
    std::int32_t points;
    int question;
  };
  const Case cases[] = {
      {"0101311110", 1, 0, 0},
      {"1223000010007", 12, 221, 7},                       // leading zeros in the number
      {"9867010014", 98, 6654321, 4},
      {"012331011" "2147483646", 1, 221, 2147483646},      // the index (number + 1) still fits
  };
  for (const auto& c : cases) {
    std::string error;
    auto g = ParseSaveRecord(c.line, &error);
    ASSERT_TRUE(g) << c.line << ": " << error;
    EXPECT_EQ(g->cycle, c.cycle);
    EXPECT_EQ(g->roundPoints, c.points);
    EXPECT_EQ(g->questionNumber, c.question);
  }
}

TEST(SaveRecord, DamagedRecordsAreRejectedWithAReason) {
  const char* bad[] = {
      "",                        // empty file
      "012321101",               // too short
      "01232110a56",             // non-digit
      "01232110156\r",           // stray character
      "0023211015",              // cycle 0
      "9923211015",              // cycle 99
      "0143211015",              // 421 cannot be reached
      "0177311115",              // a finished cycle is never saved
      "0101411115",              // four removals
      "0101321115",              // flag 2
      "0101310005",              // no answer shown
      "012321101" "2147483647",  // index would overflow
      "012321101" "99999999999999999999",
  };
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(ParseSaveRecord(line, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  // The error pointer is optional, and a rejection must work without it.
  EXPECT_FALSE(ParseSaveRecord("x", nullptr));
}

TEST(SaveName, CleaningCutsAndDashes) {
  // The cut comes first, then everything from the first space on turns into dashes, one for each
  // character left: "a b?c" is cut to "a b" and becomes "a--". If the cut leaves nothing, as with
  // ".hidden", the name is "tuscia".
  const std::pair<std::string, std::string> cases[] = {
      {"Mano zaidimas", "Mano---------"},
      {"ab|cd", "ab"},
      {"a b", "a--"},
      {"", "tuscia"},
      {"Zaidimas1", "Zaidimas1"},
      {".hidden", "tuscia"},
      {"..", "tuscia"},
      {"x/../y", "x"},
      {"a b?c", "a--"},
      {"ok\\x", "ok"},
      {"tab\there", "tab"},
      {" lead", "-----"},
      {"end*", "end"},
      {"q\"", "q"},
      {"a:b", "a"},
      {"a<b>c", "a"},
  };
  for (const auto& [typed, saved] : cases) EXPECT_EQ(CleanSaveName(typed), saved) << typed;
}

TEST(SaveName, TypingFilters) {
  // Backspace (8) and Enter (13) must pass too, as they arrive as characters. The upper limit lies
  // between 125 and 126.
  for (int c : std::initializer_list<int>{64, 'A', 'z', 125, 8, 13, 32, '$', '-'}) {
    EXPECT_TRUE(SaveNameCharAllowed(static_cast<unsigned char>(c))) << c;
    EXPECT_TRUE(PlayerNameCharAllowed(static_cast<unsigned char>(c))) << c;
  }
  for (int c : std::initializer_list<int>{'\\', 126, 63, '.', '/', 0, 9, 127, 0xE0, 0xD0, 0xFF}) {
    EXPECT_FALSE(SaveNameCharAllowed(static_cast<unsigned char>(c))) << c;
    EXPECT_FALSE(PlayerNameCharAllowed(static_cast<unsigned char>(c))) << c;
  }
  // Only the result window takes digits.
  for (int c : std::initializer_list<int>{'0', '5', '9'}) {
    EXPECT_FALSE(SaveNameCharAllowed(static_cast<unsigned char>(c))) << c;
    EXPECT_TRUE(PlayerNameCharAllowed(static_cast<unsigned char>(c))) << c;
  }
}
