// Question bank lines: the stored (shifted) form, the decoded field layout, and the checks the
// game runs on the seven bank files at start-up and on every level change.
//
// Decoded line layout (1-based positions, decimal digits):
//   1-2 question length, 3-4 answer 1 length, 5-6 answer 2 length,
//   7-9 correct answer + line index + kAnswerOffset, 10-11 answer 3 length,
//   12... the question and the three answers, back to back.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class LineList;

// stored = decoded - 3 (mod 256). With 3 the length digits 3..9 are stored as the digit
// characters '0'..'6', so the check characters below are plain digits that ordinary question
// lengths reach.
inline constexpr int kQuestionShift = 3;

// Added to the correct-answer field together with the line index, so that the same answer
// number reads differently on every line.
inline constexpr int kAnswerOffset = 37;

// The three-digit field must hold 3 + the highest line index + the offset.
inline constexpr int kMaxBankLines = 997 - kAnswerOffset;

// Longest text a two-digit length field can describe.
inline constexpr int kMaxTextLength = 99;

// Start-up check: the first stored character of line index 5 of file k1..k7. The stored
// character is (tens digit of that line's question length) - 3, so '0' needs a question of
// 30-39 characters there, '1' 40-49, '2' 50-59.
inline constexpr std::array<char, 7> kStartupCheckChars = {'0', '1', '0', '1', '0', '1', '2'};
inline constexpr int kStartupCheckLine = 5;
inline constexpr int kStartupMinLines = 7;

// Level-change check for levels 2..7: the second stored character of line index 10 is
// (units digit of that line's question length) - 3, so '4' needs a length ending in 7.
inline constexpr std::array<char, 6> kLevelCheckChars = {'4', '1', '5', '2', '6', '3'};
inline constexpr std::array<int, 6> kLevelMinLines = {40, 40, 40, 40, 40, 40};
inline constexpr int kLevelCheckLine = 10;

// File 1..7; 0 outside that range.
char StartupCheckChar(int file);
// Level 2..7; 0 outside that range.
char LevelCheckChar(int level);
// The fewest lines a bank of this level may have for the game to accept it (1..7).
int LevelMinLines(int level);

// Texts are code page 1257.
struct Question {
  std::string text;
  std::string answers[3];
  int correct = 1;  // 1..3
  bool operator==(const Question&) const = default;
};

// Compares texts the way a player reads them: case (Latin and Lithuanian letters) and runs
// of spaces do not matter. Two answers or two questions with the same key count as the same.
std::string QuestionTextKey(std::string_view cp1257Text);

std::string DecodeQuestionLine(std::string_view stored);
std::string EncodeQuestionLine(std::string_view decoded);

// The digits in front of the texts of a decoded line, as numbers. The one reading and writing
// of the field layout above: the game's display, the bank tool's strict reading and the writer
// all go through it.
inline constexpr std::size_t kQuestionHeaderLength = 11;
// The longest line a question can use: the header and four texts of the longest length.
inline constexpr std::size_t kMaxQuestionLineLength = kQuestionHeaderLength + 4 * kMaxTextLength;
struct QuestionLineHeader {
  int textLength = 0;
  std::array<int, 3> answerLengths{};
  int answerField = 0;  // correct answer + line index + kAnswerOffset
  // The correct answer the field names at `lineIndex`; a sound line gives 1..3.
  long correctAt(int lineIndex) const { return static_cast<long>(answerField) - lineIndex - kAnswerOffset; }
  // Header and texts together.
  std::size_t lineLength() const;
};
// What makes a header unreadable, in the order it is looked for.
enum class QuestionHeaderFault { None, TooShort, Length, AnswerField };
// nullopt, with the fault when asked, for a line shorter than the header or a field that is not
// all digits.
std::optional<QuestionLineHeader> ParseQuestionLineHeader(std::string_view decoded,
                                                           QuestionHeaderFault* fault = nullptr);
// The header's digits; each length is written as its last two digits and the field as its last three.
std::string FormatQuestionLineHeader(const QuestionLineHeader& header);
// The stored form of the question-length field (the first two stored characters of a line) for
// a question of `length` characters: the start-up check reads its first character, the level
// check its second.
std::string StoredQuestionLengthField(int length);

// The decoded line of `q` at `lineIndex`. Throws std::invalid_argument (code page 1257
// reason) for an empty or too long text, a control character in a text, a correct answer
// outside 1..3, two identical answers or a line index the correct-answer field cannot hold.
std::string BuildDecodedLine(const Question& q, int lineIndex);

// What the game shows for a decoded line. A line too short for its header or for the texts its
// lengths announce, an empty text or answer, a non-digit length or answer field, or a correct
// answer outside 1..3 marks the line damaged: the game treats it like an empty line and draws
// again.
struct ShownQuestion {
  std::string text, a1, a2, a3;
  int correct = 0;
  bool damaged = false;
};
ShownQuestion ParseDecodedLine(std::string_view decoded, int lineIndex);

// The strict reading used by the bank tool: the line must be exactly what BuildDecodedLine
// makes. Throws std::invalid_argument (code page 1257 reason) otherwise.
Question ReadDecodedLine(std::string_view decoded, int lineIndex);

// Start-up validation of kls/k1.kls .. kls/k7.kls under `gameDir`. On the first failure `ok`
// is false and line1/line2 are the two lines of the message (code page 1257); later files are
// not examined. `total` is the sum of the line counts of the files examined.
struct StartupValidation {
  bool ok = true;
  int total = 0;
  std::string line1, line2;
};
StartupValidation ValidateQuestionFiles(const std::string& gameDir);

// The full path of bank file 1..7 under `gameDir`.
std::string QuestionFilePath(const std::string& gameDir, int file);

// Level-change check of a bank just loaded, level 2..7 (false for any other level).
bool CheckLevelBank(const LineList& bank, int level);

// Message texts (code page 1257, two lines joined by "\n").
std::string LevelBankDamagedMessage();
std::string MissingLevelFileMessage(const std::string& fullPath);
std::string ReinstallLine();

// Loads a question file into `bank`: no more than the lines a bank can hold, each no longer than
// a question can use, whatever the file's size (banks travel between players). Throws FileError.
void LoadQuestionFile(LineList& bank, const std::string& path);

}  // namespace core
