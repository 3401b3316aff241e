// The rewrites that keep what the game does not own of a file: a new best result replacing one
// line of user/pl.us (ReplaceLine), and the used-question marks written over the lines the game
// read of kls1.us/kls2.us with the rest of the old file after them (OffsetAfterLines). The
// bounded line reader they rely on must split a file exactly as the whole-text split does.
//
// Input: one byte picks the line, one the count of lines read, the next bytes up to a NUL are the
// new line, the rest is the old file.
#include <algorithm>

#include "core/files.h"
#include "core/line_list.h"
#include "support.h"

namespace {

constexpr std::size_t kMarkLineRoom = 64;  // as the game reads a marks file

std::vector<std::string> linesOf(std::string_view text) {
  core::LineList l;
  l.setText(text);
  return l.lines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const int index = fuzz::takeByte(input) % 40;
  const int readCount = fuzz::takeByte(input) % 40;
  const auto nul = input.find('\0');
  std::string line(input.substr(0, nul));
  input = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  // The game's own lines never hold a break (a typed name cannot, a mark is one letter).
  line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }), line.end());
  const std::string_view old = input;
  const std::vector<std::string> oldLines = linesOf(old);
  const int count = static_cast<int>(oldLines.size());

  // The bounded reader, over a real file, splits as the whole text does.
  const std::string path = fuzz::writeScratch("kls1.us", old);
  const std::vector<std::string> read = core::readFileLines(path, static_cast<std::size_t>(readCount), kMarkLineRoom);
  FUZZ_REQUIRE(static_cast<int>(read.size()) == std::min(count, readCount));
  for (std::size_t i = 0; i < read.size(); ++i) FUZZ_REQUIRE(read[i] == oldLines[i].substr(0, kMarkLineRoom));
  FUZZ_REQUIRE(core::readForRewrite(path) == old);

  // The text after n lines holds exactly the lines past them, and the text before it the first n.
  const std::size_t offset = core::OffsetAfterLines(old, readCount);
  FUZZ_REQUIRE(offset <= old.size());
  const std::vector<std::string> before = linesOf(old.substr(0, offset));
  const std::vector<std::string> after = linesOf(old.substr(offset));
  FUZZ_REQUIRE(before.size() == read.size());
  FUZZ_REQUIRE(std::equal(before.begin(), before.end(), oldLines.begin()));
  FUZZ_REQUIRE(std::equal(after.begin(), after.end(), oldLines.begin() + static_cast<long>(before.size()),
                          oldLines.end()));

  // The marks rewrite: the lines read (changed as play changes them) and the old file's bytes
  // past them, as they were.
  core::LineList marks(read);
  if (marks.count() > 0) marks.set(index % marks.count(), line);
  std::string rewritten = marks.text();
  rewritten.append(old, core::OffsetAfterLines(old, marks.count()));
  const std::vector<std::string> back = linesOf(rewritten);
  FUZZ_REQUIRE(static_cast<int>(back.size()) == std::max(count, marks.count()));
  FUZZ_REQUIRE(std::equal(marks.lines().begin(), marks.lines().end(), back.begin()));
  FUZZ_REQUIRE(rewritten.compare(marks.text().size(), std::string::npos, old.substr(offset)) == 0);

  // A best result replaces its line alone: every other byte stays, the line breaks included.
  const auto replaced = core::ReplaceLine(old, index, line);
  FUZZ_REQUIRE(replaced.has_value() == (index < count));
  if (replaced) {
    const std::size_t start = core::OffsetAfterLines(old, index);
    std::size_t end = start;
    while (end < old.size() && old[end] != '\r' && old[end] != '\n') ++end;
    FUZZ_REQUIRE(old.substr(start, end - start) == oldLines[static_cast<std::size_t>(index)]);
    FUZZ_REQUIRE(replaced->compare(0, start, old.substr(0, start)) == 0);
    FUZZ_REQUIRE(replaced->compare(start, line.size(), line) == 0);
    FUZZ_REQUIRE(replaced->compare(start + line.size(), std::string::npos, old.substr(end)) == 0);
    // An entry line is never empty (it starts with its four digits), and then the lines are the
    // old ones with that one changed. (An empty one could join a lone CR before it and an LF after
    // it into one break.)
    if (!line.empty()) {
      std::vector<std::string> expected = oldLines;
      expected[static_cast<std::size_t>(index)] = line;
      FUZZ_REQUIRE(linesOf(*replaced) == expected);
    }
  }
  return 0;
}
