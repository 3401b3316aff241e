#include "core/best_results.h"

#include <algorithm>
#include <utility>

#include "core/cp1257.h"
#include "core/packed_score.h"

namespace core {

std::optional<std::vector<BestEntry>> ParseBestResults(const LineList& lines, std::string* error) {
  auto reject = [&](std::string message) -> std::optional<std::vector<BestEntry>> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (lines.count() == 0) return reject(cp("Geriausių rezultatų lentelė tuščia."));
  std::vector<BestEntry> table;
  int n = std::min(lines.count(), kBestTableRoom);
  for (int i = 0; i < n; ++i) {
    std::string line = lines.get(i);
    auto packed = line.size() >= 4 ? UnpackScore(std::string_view(line).substr(0, 4)) : std::nullopt;
    if (!packed)
      return reject(cp("Geriausių rezultatų lentelė sugadinta: ") + std::to_string(i + 1) +
                    cp(" eilutėje neteisingas rezultatas."));
    table.push_back({packed->total, line.substr(4)});
  }
  return table;
}

int FindLowestEntry(const std::vector<BestEntry>& t) {
  int lowest = -1;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (lowest < 0 || t[i].score < t[static_cast<std::size_t>(lowest)].score) lowest = static_cast<int>(i);
  return lowest;
}

void SortBestResults(std::vector<BestEntry>& t) {
  // Not a stable sort: which of equal scores comes first is the shown order the players know.
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::size_t best = i;
    for (std::size_t j = i + 1; j < t.size(); ++j)
      if (t[j].score > t[best].score) best = j;
    std::swap(t[i], t[best]);
  }
}

std::string BuildEntryLine(int cycle, std::int32_t roundPoints, const std::string& name) {
  return PackScore(cycle, roundPoints) + name;
}

}  // namespace core
