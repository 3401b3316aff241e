// The style and fairness rules of the question sources: what a player notices first (straight
// quotes, hyphens for dashes, a question without "?", an answer running out of its box) and
// what a player can exploit (the right answer favouring one position, the middle of three
// numbers, or one shape of three unevenly spaced numbers; a right answer that repeats the
// question's own word; the same question or the same three answers asked twice).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_format.h"

namespace klausimynas {

// Width in pixels of a code page 1257 text as an answer label draws it.
using TextMeasure = std::function<int(std::string_view)>;

struct LintLimits {
  int answerWidth = 226;  // kAnswerTextWidth: the room between the stars of the answer picture
  // Right-answer position, per level. Always picking one position wins a third of the time
  // in a fair bank; above 40 % (or, by avoiding a position, below 27 %) a player gains a
  // lasting edge over every game of the level.
  double maxPositionShare = 0.40;
  double minPositionShare = 0.27;
  // Questions are drawn at random, so a run in the file is not seen in play; the limit keeps
  // an author from writing a whole batch with the same number.
  int maxPositionRun = 3;
  // Three numbers: lowest, middle or highest right, per level. Checked from this many number
  // questions on (with fewer, one question already moves a share by 20 points).
  double maxNumberShare = 0.45;
  int minNumberQuestions = 5;
  // Three unevenly spaced numbers: two lie close together, the third apart. The right one is
  // the isolated value, the middle one or the outer one of the close pair; a player who
  // learns that authors put the truth beside a near distractor and a far one wins by shape.
  // Each of the three must be right in 25..40 % of a level's uneven number questions, judged
  // from this many on (a share moves by 8 points per question at 12).
  double minSpacingShare = 0.25;
  double maxSpacingShare = 0.40;
  int minSpacingQuestions = 12;
};

// How three different numbers lie, once sorted. Gaps are measured on a log scale when all
// three are positive and the largest is at least 3 times the smallest (years far apart,
// populations), otherwise linearly. The spacing is uneven when the larger gap is at least
// 1.5 times the smaller one.
enum class Spacing { kEven, kIsolated, kMiddle, kCloseOuter };
inline constexpr double kLogScaleRatio = 3.0;
inline constexpr double kUnevenGapRatio = 1.5;
// `right` is the index (0..2) of the right value in `values`.
Spacing NumberSpacing(const std::array<double, 3>& values, int right);

// A comment line above (or inside) a record, starting with this, keeps a question whose right
// answer repeats a word of the question on purpose (UTF-8).
inline constexpr std::string_view kDeliberateEchoMarker = "lint: kartoja tyčia";

// One level's source, as ParseSource read it.
struct LintLevel {
  int level = 0;
  std::string path;
  std::vector<Record> records;
};

struct LevelSummary {
  int level = 0;
  int questions = 0;
  std::array<int, 3> positions{};  // right answer 1, 2, 3
  int longestRun = 0;
  std::array<int, 3> numbers{};    // number questions whose right answer is lowest, middle, highest
  std::array<int, 3> spacing{};    // uneven number questions: right is isolated, middle, outer of the close pair
  int evenNumbers = 0;             // number questions whose three values are evenly spaced
  int widestAnswer = 0;            // pixels; 0 when not measured
};

// One number question, for the listing of `stats`.
struct NumberQuestion {
  int level = 0;
  int line = 0;
  std::array<double, 3> values{};
  int right = 0;  // 0..2
  Spacing spacing = Spacing::kEven;
};

struct LintReport {
  std::vector<Problem> problems;  // rule breaks: the bank fails
  std::vector<LevelSummary> levels;
  std::vector<NumberQuestion> numberQuestions;
};

// `measure` may be empty: then answer widths are not checked.
LintReport Lint(const std::vector<LintLevel>& levels, const TextMeasure& measure, const LintLimits& limits = {});

// The value of an answer made of one number (code page 1257): "1 410", "–273,15 laipsnio",
// "42,195 km", "1/16", "44 m. pr. Kr." (negative). nullopt for anything else.
std::optional<double> NumberValue(std::string_view answer);

// Lower case, Lithuanian and other accents taken off, punctuation and runs of spaces made one
// space: "„Metai“ – K. Donelaitis" and "metai k donelaitis" read the same.
std::string NormalisedText(std::string_view cp1257);

}  // namespace klausimynas
