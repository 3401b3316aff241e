#include "core/line_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/files.h"
#include "temp_dir.h"

using namespace core;
using Lines = std::vector<std::string>;

TEST(LineList, SetTextSplitsOnEveryBreakKind) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\r\r\n", {"a", ""}},
      {"\n\nx", {"", "", "x"}},
  };
  for (const auto& c : cases) {
    LineList l;
    l.setText(c.text);
    EXPECT_EQ(l.lines(), c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(l.count(), static_cast<int>(c.lines.size()));
  }
}

TEST(LineList, OutOfRangeReadsGiveEmptyAndWritesDoNothing) {
  LineList l;
  l.append("a");
  l.append("b");
  EXPECT_EQ(l.get(1), "b");
  EXPECT_EQ(l.get(2), "");
  EXPECT_EQ(l.get(-1), "");
  l.set(2, "x");
  l.set(-1, "x");
  l.set(1, "c");
  EXPECT_EQ(l.lines(), (Lines{"a", "c"}));
  EXPECT_EQ(l.text(), "a\r\nc\r\n");
  l.clear();
  EXPECT_EQ(l.count(), 0);
  EXPECT_EQ(l.text(), "");
}

TEST(LineList, FileRoundTripAndFailedLoadKeepsContent) {
  testutil::TempDir dir;
  LineList l;
  l.setText("b\na\n\nc");
  l.saveToFile(dir.file("user.us"));
  EXPECT_EQ(readWholeFile(dir.file("user.us")), "b\r\na\r\n\r\nc\r\n");
  LineList back;
  back.append("old");
  back.loadFromFile(dir.file("user.us"));
  EXPECT_EQ(back, l);
  EXPECT_THROW(back.loadFromFile(dir.file("missing.us")), FileError);
  EXPECT_EQ(back, l);
}

// A bounded read gives what a whole read gives, up to its limits, whatever the chunking.
TEST(LineList, BoundedLoadMatchesAWholeLoadUpToItsLimits) {
  testutil::TempDir dir;
  const std::string texts[] = {"", "a", "a\r\n", "a\r\nb", "a\nb\rc\r\n", "a\r\n\r\n", "\r\n", "a\r\r\n",
                               "\n\nx",
                               // a CR LF split between two reads, and lines longer than a read
                               std::string(65535, 'q') + "\r\nz", std::string(70000, 'q') + "\rw\n"};
  for (const std::string& text : texts) {
    const std::string p = dir.write("f", text);
    LineList whole;
    whole.setText(text);
    for (int maxLines : {0, 1, 2, 50}) {
      for (std::size_t maxLength : {std::size_t(1), std::size_t(100), std::size_t(1) << 20}) {
        Lines expected;
        for (int i = 0; i < std::min(maxLines, whole.count()); ++i) expected.push_back(whole.get(i).substr(0, maxLength));
        LineList bounded;
        bounded.loadFromFile(p, maxLines, maxLength);
        EXPECT_EQ(bounded.lines(), expected) << testing::PrintToString(text.substr(0, 20)) << " " << maxLines << " "
                                            << maxLength;
      }
    }
  }
}

// Replacing one line keeps every other byte: other breaks, a missing final break, long lines.
TEST(LineList, ReplacingALineKeepsEveryOtherByte) {
  struct Case {
    std::string text;
    int index;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"a\r\nb\r\nc\r\n", 1, "a\r\nX\r\nc\r\n"},
      {"a\nb\rc", 2, "a\nb\rX"},
      {"a\r\n\r\nc", 1, "a\r\nX\r\nc"},
      {"a\r\nb", 0, "X\r\nb"},
      {"a\r\nb\r\n", 2, std::nullopt},  // the final break ends the last line
      {"", 0, std::nullopt},
      {"a", -1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceLine(c.text, c.index, "X"), c.result) << c.text << " " << c.index;
  EXPECT_EQ(OffsetAfterLines("a\r\nb\nc", 2), 5u);
  EXPECT_EQ(OffsetAfterLines("a\r\nb\nc", 9), 6u);
}

// An endless line (a sparse file is one line of zeros) ends a bounded read after a few
// megabytes: what follows it is not reached, and nothing of it is held.
TEST(LineList, BoundedLoadStopsInAnEndlessLine) {
  testutil::TempDir dir;
  const std::string p = dir.write("f", "a\r\n");
  std::filesystem::resize_file(p, 16u << 20);  // sparse where the system can: no disk is spent on it
  std::ofstream(p, std::ios::binary | std::ios::app) << "\r\nb\r\n";
  LineList l;
  l.loadFromFile(p, 5, 100);
  ASSERT_EQ(l.count(), 2);
  EXPECT_EQ(l.get(0), "a");
  EXPECT_EQ(l.get(1), std::string(100, '\0'));
}
