#include "core/question.h"

#include <optional>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"

namespace core {

namespace {

constexpr const char* kAnswerNames[3] = {"1", "2", "3"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number written with exactly the digits at [pos, pos + width) of `s`; nullopt when a
// position is missing or not a digit.
std::optional<int> digitsAt(std::string_view s, std::size_t pos, std::size_t width) {
  if (s.size() < pos + width) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// Up to `length` characters from `start`, cut at the end of the line.
std::string clipped(std::string_view s, std::size_t start, std::size_t length) {
  if (start >= s.size()) return {};
  return std::string(s.substr(start, length));
}

std::string twoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

[[noreturn]] void refuse(std::string_view utf8Reason) { throw std::invalid_argument(cp(utf8Reason)); }

void checkText(std::string_view text, const std::string& what) {
  if (text.empty()) refuse(what + " tuščias");
  if (text.size() > static_cast<std::size_t>(kMaxTextLength))
    refuse(what + " per ilgas: " + std::to_string(text.size()) + " simbolių, daugiausia " +
           std::to_string(kMaxTextLength));
  for (unsigned char c : text) {
    // The stored form must never hold a line break, and nothing below a space belongs in a
    // question anyway.
    if (c < 0x20 || c == 0x7F) refuse(what + " turi valdymo simbolį");
  }
}

std::string answerLabel(int i) { return std::string(kAnswerNames[i]) + " atsakymas"; }

}  // namespace

char StartupCheckChar(int file) {
  if (file < 1 || file > 7) return 0;
  return kStartupCheckChars[static_cast<std::size_t>(file - 1)];
}

char LevelCheckChar(int level) {
  if (level < 2 || level > 7) return 0;
  return kLevelCheckChars[static_cast<std::size_t>(level - 2)];
}

int LevelMinLines(int level) {
  if (level == 1) return kStartupMinLines;
  if (level < 2 || level > 7) return 0;
  return kLevelMinLines[static_cast<std::size_t>(level - 2)];
}

std::string DecodeQuestionLine(std::string_view stored) {
  std::string out(stored);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + kQuestionShift);
  return out;
}

std::string EncodeQuestionLine(std::string_view decoded) {
  std::string out(decoded);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) - kQuestionShift);
  return out;
}

std::size_t QuestionLineHeader::lineLength() const {
  std::size_t n = kQuestionHeaderLength + static_cast<std::size_t>(textLength);
  for (int a : answerLengths) n += static_cast<std::size_t>(a);
  return n;
}

std::optional<QuestionLineHeader> ParseQuestionLineHeader(std::string_view decoded, QuestionHeaderFault* fault) {
  auto fail = [&](QuestionHeaderFault why) -> std::optional<QuestionLineHeader> {
    if (fault) *fault = why;
    return std::nullopt;
  };
  if (decoded.size() < kQuestionHeaderLength) return fail(QuestionHeaderFault::TooShort);
  const auto lq = digitsAt(decoded, 0, 2);
  const auto l1 = digitsAt(decoded, 2, 2);
  const auto l2 = digitsAt(decoded, 4, 2);
  const auto field = digitsAt(decoded, 6, 3);
  const auto l3 = digitsAt(decoded, 9, 2);
  if (!lq || !l1 || !l2 || !l3) return fail(QuestionHeaderFault::Length);
  if (!field) return fail(QuestionHeaderFault::AnswerField);
  if (fault) *fault = QuestionHeaderFault::None;
  return QuestionLineHeader{*lq, {*l1, *l2, *l3}, *field};
}

std::string FormatQuestionLineHeader(const QuestionLineHeader& h) {
  std::string s;
  s.reserve(kQuestionHeaderLength);
  s += twoDigits(h.textLength);
  s += twoDigits(h.answerLengths[0]);
  s += twoDigits(h.answerLengths[1]);
  s += static_cast<char>('0' + h.answerField / 100 % 10);
  s += twoDigits(h.answerField % 100);
  s += twoDigits(h.answerLengths[2]);
  return s;
}

std::string StoredQuestionLengthField(int length) { return EncodeQuestionLine(twoDigits(length)); }

std::string QuestionTextKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  bool pendingSpace = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t' || c == 0xA0) {
      pendingSpace = !key.empty();
      continue;
    }
    if (pendingSpace) key += ' ';
    pendingSpace = false;
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + 32);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // Code page 1257 puts every upper-case letter of this block 0x20 below its small letter.
      c = static_cast<unsigned char>(c + 0x20);
    } else if (c == 0xA8 || c == 0xAA || c == 0xAF) {
      c = static_cast<unsigned char>(c + 0x10);
    }
    key += static_cast<char>(c);
  }
  return key;
}

std::string BuildDecodedLine(const Question& q, int lineIndex) {
  checkText(q.text, "Klausimas");
  for (int i = 0; i < 3; ++i) checkText(q.answers[i], answerLabel(i));
  if (q.correct < 1 || q.correct > 3) refuse("teisingo atsakymo numeris turi būti 1, 2 arba 3");
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      if (QuestionTextKey(q.answers[i]) == QuestionTextKey(q.answers[j]))
        refuse(std::string("vienodi ") + kAnswerNames[i] + " ir " + kAnswerNames[j] + " atsakymai");
    }
  }
  if (lineIndex < 0 || lineIndex >= kMaxBankLines)
    refuse("klausimyne gali būti daugiausia " + std::to_string(kMaxBankLines) + " klausimų");

  QuestionLineHeader header;
  header.textLength = static_cast<int>(q.text.size());
  for (int i = 0; i < 3; ++i) header.answerLengths[static_cast<std::size_t>(i)] = static_cast<int>(q.answers[i].size());
  header.answerField = q.correct + lineIndex + kAnswerOffset;
  std::string line = FormatQuestionLineHeader(header);
  line.reserve(header.lineLength());
  line += q.text;
  line += q.answers[0];
  line += q.answers[1];
  line += q.answers[2];
  return line;
}

ShownQuestion ParseDecodedLine(std::string_view decoded, int lineIndex) {
  ShownQuestion shown;
  const auto header = ParseQuestionLineHeader(decoded);
  if (!header) {
    shown.damaged = true;
    return shown;
  }
  // A correct answer no button carries would make the question unwinnable.
  const long correct = header->correctAt(lineIndex);
  if (correct < 1 || correct > 3) {
    shown.damaged = true;
    return shown;
  }
  // A line cut short (a bank copied in half, edited by hand) or with an empty field holds no
  // question with three answers to pick from: one picked would cost a help for nothing.
  bool emptyField = header->textLength <= 0;
  for (int length : header->answerLengths) emptyField = emptyField || length <= 0;
  if (emptyField || decoded.size() < header->lineLength()) {
    shown.damaged = true;
    return shown;
  }
  std::size_t pos = kQuestionHeaderLength;
  auto next = [&](int length) {
    std::string text = clipped(decoded, pos, static_cast<std::size_t>(length));
    pos += static_cast<std::size_t>(length);
    return text;
  };
  shown.text = next(header->textLength);
  shown.a1 = next(header->answerLengths[0]);
  shown.a2 = next(header->answerLengths[1]);
  shown.a3 = next(header->answerLengths[2]);
  shown.correct = static_cast<int>(correct);
  return shown;
}

Question ReadDecodedLine(std::string_view decoded, int lineIndex) {
  if (decoded.empty()) refuse("tuščia eilutė");
  QuestionHeaderFault fault = QuestionHeaderFault::None;
  const auto header = ParseQuestionLineHeader(decoded, &fault);
  if (fault == QuestionHeaderFault::TooShort) refuse("eilutė per trumpa laukams");
  if (fault == QuestionHeaderFault::Length) refuse("ilgio laukas ne skaičius");
  if (!header) refuse("teisingo atsakymo laukas ne skaičius");
  const std::size_t expected = header->lineLength();
  if (decoded.size() < expected)
    refuse("eilutė trumpesnė už tekstų ilgių sumą (" + std::to_string(decoded.size()) + " < " +
           std::to_string(expected) + ")");
  if (decoded.size() > expected)
    refuse("eilutės gale " + std::to_string(decoded.size() - expected) + " nereikalingi simboliai");
  Question q;
  std::size_t pos = kQuestionHeaderLength;
  q.text = std::string(decoded.substr(pos, static_cast<std::size_t>(header->textLength)));
  pos += static_cast<std::size_t>(header->textLength);
  for (int i = 0; i < 3; ++i) {
    const auto length = static_cast<std::size_t>(header->answerLengths[static_cast<std::size_t>(i)]);
    q.answers[i] = std::string(decoded.substr(pos, length));
    pos += length;
  }
  const long correct = header->correctAt(lineIndex);
  if (correct < 1 || correct > 3)
    refuse("teisingo atsakymo laukas " + std::to_string(header->answerField) + " šioje eilutėje reiškia " +
           std::to_string(correct) + ", o turi būti 1, 2 arba 3");
  q.correct = static_cast<int>(correct);
  // Whatever else BuildDecodedLine refuses (empty texts, control characters, equal answers).
  BuildDecodedLine(q, lineIndex);
  return q;
}

std::string QuestionFilePath(const std::string& gameDir, int file) {
  return gamePath(gameDir, "\\kls\\k" + std::to_string(file) + ".kls");
}

std::string ReinstallLine() { return cp("Prašome įdiegti ProtoVartiją iš naujo."); }

void LoadQuestionFile(LineList& bank, const std::string& path) {
  bank.loadFromFile(path, kMaxBankLines, kMaxQuestionLineLength);
}

StartupValidation ValidateQuestionFiles(const std::string& gameDir) {
  StartupValidation result;
  for (int n = 1; n <= 7; ++n) {
    const std::string path = QuestionFilePath(gameDir, n);
    auto fail = [&](std::string line1) {
      result.ok = false;
      result.line1 = std::move(line1);
      result.line2 = ReinstallLine();
      return result;
    };
    if (!fileExists(path)) return fail(cp("Nerastas failas ") + pathForMessage(path));
    LineList lines;
    try {
      LoadQuestionFile(lines, path);
    } catch (const std::exception&) {
      // A file that is there but cannot be read is as unusable as a damaged one.
      return fail(cp("Pažeistas failas: ") + pathForMessage(path));
    }
    if (lines.count() < kStartupMinLines) return fail(cp("Pažeistas failas: ") + pathForMessage(path));
    const std::string checkLine = lines.get(kStartupCheckLine);
    if (checkLine.empty() || checkLine[0] != StartupCheckChar(n))
      return fail(cp("Pažeistas failas: ") + pathForMessage(path));
    result.total += lines.count();
  }
  return result;
}

bool CheckLevelBank(const LineList& bank, int level) {
  if (level < 2 || level > 7) return false;
  if (bank.count() < LevelMinLines(level)) return false;
  const std::string line = bank.get(kLevelCheckLine);
  return line.size() >= 2 && line[1] == LevelCheckChar(level);
}

std::string LevelBankDamagedMessage() {
  return cp("Pažeistas vienas iš ProtoVartijos failų.") + "\n" + ReinstallLine();
}

std::string MissingLevelFileMessage(const std::string& fullPath) {
  return cp("Nerastas failas: ") + pathForMessage(fullPath) + "\n" + ReinstallLine();
}

}  // namespace core
