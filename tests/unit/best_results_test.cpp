#include "core/best_results.h"

#include <gtest/gtest.h>

#include "core/points.h"

using namespace core;

namespace {
LineList linesOf(std::vector<std::string> v) { return LineList(std::move(v)); }
}  // namespace

TEST(BestResults, ParsesScoresAndNames) {
  std::string error;
  auto t = ParseBestResults(linesOf({"0133Jonas", "0277", "0101Ona Ona {x}", "9877\xD0" "ar\xFB" "nas"}), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(*t, (std::vector<BestEntry>{{321, "Jonas"},
                                        {2 * 7654321, ""},
                                        {0, "Ona Ona {x}"},
                                        {98 * 7654321, "\xD0" "ar\xFB" "nas"}}));
}

TEST(BestResults, DamagedTablesAreRejectedNamingTheLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* lineNo;
  };
  const Case cases[] = {
      {{"0133Jonas", "013"}, "2"},
      {{"0133Jonas", "0133", "01x3Ona"}, "3"},
      {{"", "0133Jonas"}, "1"},
      {{"0010Nulis"}, "1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseBestResults(linesOf(c.lines), &error));
    EXPECT_NE(error.find(std::string(" ") + c.lineNo + " "), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ParseBestResults(LineList(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(BestResults, LinesPastTheTwentyFirstAreIgnored) {
  std::vector<std::string> v(21, "0111A");
  v.push_back("bad");
  v.push_back("0177Late");
  std::string error;
  auto t = ParseBestResults(linesOf(v), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->size(), 21u);
}

TEST(BestResults, LowestEntryIsTheFirstOfEqualSmallest) {
  EXPECT_EQ(FindLowestEntry({}), -1);
  EXPECT_EQ(FindLowestEntry({{321, "a"}, {21, "b"}, {4321, "c"}, {21, "d"}}), 1);
  // All from later cycles: still found.
  EXPECT_EQ(FindLowestEntry({{2 * 7654321, "a"}, {7654322, "b"}, {7654321 + 21, "c"}}), 1);
  EXPECT_EQ(FindLowestEntry({{5, "a"}}), 0);
}

TEST(BestResults, SelectionSortAsShown) {
  std::vector<BestEntry> t = {{321, "Ona"}, {321, "Jonas"}, {4321, "Petras"}};
  SortBestResults(t);
  EXPECT_EQ(t, (std::vector<BestEntry>{{4321, "Petras"}, {321, "Jonas"}, {321, "Ona"}}));

  std::vector<BestEntry> u = {{1, "a"}, {7654321, "b"}, {21, "c"}, {7654321, "d"}, {0, "e"}};
  SortBestResults(u);
  EXPECT_EQ(u, (std::vector<BestEntry>{{7654321, "b"}, {7654321, "d"}, {21, "c"}, {1, "a"}, {0, "e"}}));
}

TEST(BestResults, EntryLine) {
  EXPECT_EQ(BuildEntryLine(2, 4321, "Ona"), "0244Ona");
  EXPECT_EQ(BuildEntryLine(1, 0, ""), "0101");
}
