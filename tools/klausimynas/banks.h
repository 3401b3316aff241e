// Turning a level's questions into the stored bank and back, and checking a stored bank the
// way the game does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/line_list.h"
#include "core/question.h"
#include "source_format.h"

namespace klausimynas {

// The order of the questions in the bank of `level` (1..7): source positions, one per line.
// The questions keep their source order except that a question fitting the start-up check
// goes to line index 5 and, for levels 2..7, one fitting the level check to line index 10.
// A question already at its place stays there, so a bank read back and encoded again keeps
// its order, and questions added at the end of a source leave the old line numbers alone.
// nullopt with `why` (UTF-8) when the bank is too small or too large or nothing fits.
std::optional<std::vector<int>> BankOrder(const std::vector<core::Question>& questions, int level,
                                          std::string* why);

// The stored bank lines, or nullopt with `why` (UTF-8).
std::optional<core::LineList> EncodeBank(const std::vector<core::Question>& questions, int level,
                                         std::string* why);

// Reads every line of a stored bank strictly. Faults are reported per line (1-based) with
// the file name given.
struct DecodedBank {
  std::vector<core::Question> questions;
  std::vector<Problem> problems;
};
DecodedBank DecodeBank(const core::LineList& bank, const std::string& fileName);

// Everything the game checks on the bank of `level` (start-up validation, and for levels 2..7
// the level-change check) plus the strict reading of every line. Empty when the bank is sound.
std::vector<Problem> CheckBank(const core::LineList& bank, int level, const std::string& fileName);

}  // namespace klausimynas
