// The TOP15 file user/pl.us: parsed, its lowest entry found, sorted for the window, and a new
// entry line built from a parsed score read back the same.
#include <algorithm>

#include "core/best_results.h"
#include "core/packed_score.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::LineList lines;
  lines.setText(fuzz::asText(data, size));
  std::string error;
  const auto table = core::ParseBestResults(lines, &error);
  if (!table) {
    FUZZ_REQUIRE(!error.empty());
    return 0;
  }
  FUZZ_REQUIRE(!table->empty());
  FUZZ_REQUIRE(static_cast<int>(table->size()) == std::min(lines.count(), core::kBestTableRoom));

  const int lowest = core::FindLowestEntry(*table);
  FUZZ_REQUIRE(lowest >= 0 && lowest < static_cast<int>(table->size()));
  for (const core::BestEntry& e : *table) FUZZ_REQUIRE(e.score >= (*table)[static_cast<std::size_t>(lowest)].score);

  std::vector<core::BestEntry> sorted = *table;
  core::SortBestResults(sorted);
  FUZZ_REQUIRE(std::is_permutation(sorted.begin(), sorted.end(), table->begin()));
  for (std::size_t i = 1; i < sorted.size(); ++i) FUZZ_REQUIRE(sorted[i - 1].score >= sorted[i].score);

  for (int i = 0; i < static_cast<int>(table->size()); ++i) {
    const std::string line = lines.get(i);
    const auto packed = core::UnpackScore(std::string_view(line).substr(0, 4));
    FUZZ_REQUIRE(packed && packed->total == (*table)[static_cast<std::size_t>(i)].score);
    FUZZ_REQUIRE(packed->total >= 0);
    // A line written for that score reads back as the same score and name.
    const std::string rebuilt = core::BuildEntryLine(packed->cycle, packed->roundPoints, line.substr(4));
    const auto back = core::UnpackScore(std::string_view(rebuilt).substr(0, 4));
    FUZZ_REQUIRE(back && back->total == packed->total && rebuilt.substr(4) == line.substr(4));
  }
  return 0;
}
