// The four-character form of a result: two-digit cycle, first digit of the round's points,
// number of digits of the round's points. Used by saved games, pl.us and the internet token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// cycle 0..99, roundPoints 0..9999999; throws std::out_of_range otherwise.
std::string PackScore(int cycle, std::int32_t roundPoints);  // "0133" ...

struct Unpacked {
  int cycle;
  std::int32_t roundPoints;
  std::int32_t total;
  bool operator==(const Unpacked&) const = default;
};
// nullopt: not 4 digits, cycle 0, digit count 0 or above 7.
std::optional<Unpacked> UnpackScore(std::string_view fourChars);

// The points a ladder can actually reach: digit count n, first digit 0..1 for n = 1, 1..n above.
bool IsReachableRoundPoints(std::int32_t roundPoints);

}  // namespace core
