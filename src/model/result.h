// A finished game's result and where it may go: the local TOP15 table when it beats its lowest
// entry, the internet table only for a game played through from its start.
#pragma once

#include <cstdint>
#include <vector>

#include "core/best_results.h"

namespace model {

struct Result {
  int cycle = 1;
  std::int32_t roundPoints = 0;
  std::int32_t totalScore = 0;
  bool continued = false;  // a continued game never goes to the internet table
};

// Above this score a result entering the local table may also be compared on the internet.
inline constexpr std::int32_t kInternetCompareAbove = 321;
// From this score a result that misses the local table is offered to the internet table.
inline constexpr std::int32_t kInternetOfferFrom = 1321;

inline bool MayCompareOnInternet(const Result& r) { return !r.continued && r.totalScore > kInternetCompareAbove; }
inline bool MayOfferInternetTable(const Result& r) { return !r.continued && r.totalScore >= kInternetOfferFrom; }

// What the results table offers a finished game: the line its name replaces (the lowest entry,
// when the result beats it), or else, perhaps, the internet table alone.
struct ResultOffer {
  int entryIndex = -1;
  bool askInternet = false;
};
inline ResultOffer OfferFor(const Result& r, const std::vector<core::BestEntry>& table) {
  const int lowest = core::FindLowestEntry(table);
  if (lowest < 0) return {};
  if (table[static_cast<std::size_t>(lowest)].score < r.totalScore) return {lowest, false};
  return {-1, MayOfferInternetTable(r)};
}

}  // namespace model
