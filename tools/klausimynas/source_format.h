// The readable question sources (data/questions/k1.txt .. k7.txt), one record per block:
//
//   Klausimas: Kuri upė yra ilgiausia Lietuvoje?
//   1: Nemunas
//   2: Neris
//   3: Venta
//   Teisingas: 1
//
// Blocks are separated by blank lines; lines starting with '#' are comments. Sources are UTF-8;
// the records carry code page 1257 texts, ready for the bank.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/question.h"

namespace klausimynas {

// One fault found in a file. `message` is UTF-8; `line` is 1-based, 0 for the file as a whole.
struct Problem {
  std::string file;
  int line = 0;
  std::string message;
};
std::string FormatProblem(const Problem& p);  // "file:line: message"

// Field lines of a record, in this order.
enum Field { kQuestionField, kAnswer1Field, kAnswer2Field, kAnswer3Field, kCorrectField, kFieldCount };

struct Record {
  core::Question q;
  int line = 0;                                // where the record starts
  std::array<int, kFieldCount> fieldLines{};  // where each field is
  // Comment lines (UTF-8, without '#') right above the record, with no blank line between,
  // and inside it: where an author notes why a question breaks a rule on purpose.
  std::vector<std::string> comments;
};

struct SourceFile {
  std::vector<Record> records;    // only records without faults
  std::vector<Problem> problems;  // empty when the whole file is usable
};

// Never throws on bad text; every fault becomes a Problem naming its line. Duplicate
// questions (same QuestionTextKey) within the file are faults.
SourceFile ParseSource(std::string_view utf8Text, const std::string& fileName);

// UTF-8 text to code page 1257. On failure `reason` says which character (UTF-8).
std::optional<std::string> ToBankText(std::string_view utf8, std::string* reason);

// Validates one question for a bank: nullopt when fine, otherwise the reason (UTF-8).
std::optional<std::string> QuestionFault(const core::Question& q);

// The block for one question (UTF-8, ends with a newline, no blank line).
std::string FormatRecord(const core::Question& q);
// The comment a freshly written source file starts with.
std::string SourceHeader(int level);

// The source file name of level 1..7 ("k3.txt").
std::string SourceFileName(int level);

}  // namespace klausimynas
