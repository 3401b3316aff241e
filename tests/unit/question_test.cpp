#include "core/question.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/cp1257.h"
#include "core/line_list.h"
#include "temp_dir.h"

using core::cp;

namespace {

core::Question sampleQuestion() {
  return {cp("Kuri upė yra ilgiausia Lietuvoje?"), {"Nemunas", "Neris", "Venta"}, 1};
}

// A stored line whose first character (start-up check) or second character (level check) is
// `c`, padded to a plausible length.
std::string storedLineStartingWith(char first, char second = 'x') { return std::string{first, second} + "rest-of-line"; }

}  // namespace

TEST(QuestionLine, ShiftIsInvertibleForEveryByteAndKeepsLineBreaksOut) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(core::DecodeQuestionLine(core::EncodeQuestionLine(all)), all);
  EXPECT_EQ(core::EncodeQuestionLine("39"), "06");
  // A built line, once stored, never holds a byte the line list would split on.
  const std::string stored = core::EncodeQuestionLine(core::BuildDecodedLine(sampleQuestion(), 0));
  EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
}

TEST(QuestionLine, BuildLaysOutFieldsAndDisplayDecodingReadsThemBack) {
  const core::Question q = sampleQuestion();
  const std::string line = core::BuildDecodedLine(q, 0);
  // 33 question, 7 and 5 answers, 1 + 0 + 37 = 038, 5 for answer 3.
  EXPECT_EQ(line.substr(0, 11), "33070503805");
  EXPECT_EQ(line.substr(11), q.text + "NemunasNerisVenta");

  const auto shown = core::ParseDecodedLine(line, 0);
  EXPECT_FALSE(shown.damaged);
  EXPECT_EQ(shown.text, q.text);
  EXPECT_EQ(shown.a1, "Nemunas");
  EXPECT_EQ(shown.a2, "Neris");
  EXPECT_EQ(shown.a3, "Venta");
  EXPECT_EQ(shown.correct, 1);
  EXPECT_EQ(core::ReadDecodedLine(line, 0), q);
}

TEST(QuestionLine, HeaderNamesTheFieldThatCannotBeRead) {
  struct Case {
    std::string line;
    core::QuestionHeaderFault fault;
  };
  const Case cases[] = {
      {"3307050380", core::QuestionHeaderFault::TooShort},
      {"3x070503805", core::QuestionHeaderFault::Length},
      {"330705038a5", core::QuestionHeaderFault::Length},  // answer 3's length comes last
      {"3x07050a805", core::QuestionHeaderFault::Length},  // the lengths are looked at first
      {"3307050a805", core::QuestionHeaderFault::AnswerField},
      {"33070503805", core::QuestionHeaderFault::None},
  };
  for (const auto& c : cases) {
    core::QuestionHeaderFault fault = core::QuestionHeaderFault::None;
    const auto header = core::ParseQuestionLineHeader(c.line, &fault);
    EXPECT_EQ(fault, c.fault) << c.line;
    EXPECT_EQ(header.has_value(), c.fault == core::QuestionHeaderFault::None) << c.line;
  }
  const auto header = core::ParseQuestionLineHeader("33070503805");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->lineLength(), 11u + 33 + 7 + 5 + 5);
  EXPECT_EQ(header->correctAt(0), 1);
  EXPECT_EQ(core::FormatQuestionLineHeader(*header), "33070503805");
  // The stored length field is what the game's bank checks read: '0' then '6' for 39 characters.
  EXPECT_EQ(core::StoredQuestionLengthField(39), "06");
}

TEST(QuestionLine, LengthFieldIsOneDecimalNumber) {
  // "09": a question of nine characters, then answers of 2, 2 and 2.
  const std::string line = std::string("09020204002") + "123456789" + "ab" + "cd" + "ef";
  const auto shown = core::ParseDecodedLine(line, 0);
  EXPECT_FALSE(shown.damaged);
  EXPECT_EQ(shown.text, "123456789");
  EXPECT_EQ(shown.a1, "ab");
  EXPECT_EQ(shown.a3, "ef");
  EXPECT_EQ(shown.correct, 3);
}

TEST(QuestionLine, SameAnswerNumberGivesDifferentFieldsOnDifferentLines) {
  const core::Question q = sampleQuestion();
  const std::string at3 = core::BuildDecodedLine(q, 3);
  const std::string at250 = core::BuildDecodedLine(q, 250);
  EXPECT_EQ(at3.substr(6, 3), "041");
  EXPECT_EQ(at250.substr(6, 3), "288");
  EXPECT_EQ(core::ParseDecodedLine(at3, 3).correct, 1);
  EXPECT_EQ(core::ParseDecodedLine(at250, 250).correct, 1);
  // Read at the wrong line the field no longer names a valid answer.
  EXPECT_TRUE(core::ParseDecodedLine(at250, 3).damaged);
}

TEST(QuestionLine, DisplayDecodingMarksBrokenFieldsDamaged) {
  struct Case {
    const char* name;
    std::string line;
  };
  const std::string full = core::BuildDecodedLine(sampleQuestion(), 0);
  const Case cases[] = {
      {"empty", ""},
      {"cut in the first answer", full.substr(0, 11 + 33 + 3)},
      {"last character missing", full.substr(0, full.size() - 1)},
      {"an answer of no length", "03000103801abcde"},
      {"shorter than the fields", "3307050380"},
      {"letter in question length", "3x070503805abc"},
      {"space in answer 3 length", "3307050380 5abc"},
      {"letter in correct-answer field", "330705038a5abc"},
      {"stored form not decoded", core::EncodeQuestionLine(core::BuildDecodedLine(sampleQuestion(), 0))},
      {"correct answer 0", "33070503705abc"},
      {"correct answer 4", "33070504105abc"},
  };
  for (const auto& c : cases) {
    const auto shown = core::ParseDecodedLine(c.line, 0);
    EXPECT_TRUE(shown.damaged) << c.name;
    EXPECT_EQ(shown.correct, 0) << c.name;
  }
}

TEST(QuestionLine, BuildRefusesWhatNoLineCanHold) {
  const core::Question ok = sampleQuestion();
  struct Case {
    const char* name;
    core::Question q;
    int lineIndex;
    const char* reason;  // part of the message
  };
  auto with = [&](auto change) {
    core::Question q = ok;
    change(q);
    return q;
  };
  const Case cases[] = {
      {"empty question", with([](auto& q) { q.text.clear(); }), 0, "Klausimas tuščias"},
      {"empty answer", with([](auto& q) { q.answers[1].clear(); }), 0, "2 atsakymas tuščias"},
      {"100 characters", with([](auto& q) { q.text = std::string(100, 'a'); }), 0, "per ilgas: 100"},
      {"line break", with([](auto& q) { q.answers[2] = "a\nb"; }), 0, "valdymo"},
      {"correct 0", with([](auto& q) { q.correct = 0; }), 0, "1, 2 arba 3"},
      {"correct 4", with([](auto& q) { q.correct = 4; }), 0, "1, 2 arba 3"},
      {"answers differ in case only", with([](auto& q) { q.answers[2] = "NEMUNAS"; }), 0, "vienodi 1 ir 3"},
      {"Lithuanian capitals", with([](auto& q) { q.answers[0] = cp("Ąžuolas"), q.answers[1] = cp("ĄŽUOLAS"); }), 0,
       "vienodi 1 ir 2"},
      {"line index beyond the field", ok, core::kMaxBankLines, "daugiausia 960"},
      {"negative line index", ok, -1, "daugiausia"},
  };
  for (const auto& c : cases) {
    try {
      core::BuildDecodedLine(c.q, c.lineIndex);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(core::toUtf8(e.what()).find(c.reason), std::string::npos) << c.name << ": " << core::toUtf8(e.what());
    }
  }
  // The limits themselves are fine: 99 characters, and the last line the field can hold.
  EXPECT_NO_THROW(core::BuildDecodedLine(with([](auto& q) { q.text = std::string(99, 'a'); }), 0));
  const std::string last = core::BuildDecodedLine(with([](auto& q) { q.correct = 3; }), core::kMaxBankLines - 1);
  EXPECT_EQ(last.substr(6, 3), "999");
}

TEST(QuestionLine, StrictReadingRefusesLeftoversAndShortLines) {
  const std::string line = core::BuildDecodedLine(sampleQuestion(), 7);
  EXPECT_EQ(core::ReadDecodedLine(line, 7), sampleQuestion());
  EXPECT_THROW(core::ReadDecodedLine(line + "x", 7), std::invalid_argument);
  EXPECT_THROW(core::ReadDecodedLine(line.substr(0, line.size() - 1), 7), std::invalid_argument);
  EXPECT_THROW(core::ReadDecodedLine(line, 8), std::invalid_argument);
  EXPECT_THROW(core::ReadDecodedLine("", 0), std::invalid_argument);
  // Zero-length answers pass the display decoding but are no question.
  EXPECT_THROW(core::ReadDecodedLine("03000003803abcdef", 0), std::invalid_argument);
}

TEST(QuestionLine, CheckCharactersAreDigitsThatOrdinaryLengthsReach) {
  auto reachable = [](char c, int position) {
    for (int len = 10; len <= 99; ++len) {
      const std::string field{static_cast<char>('0' + len / 10), static_cast<char>('0' + len % 10)};
      if (core::EncodeQuestionLine(field)[static_cast<std::size_t>(position)] == c) return true;
    }
    return false;
  };
  for (int file = 1; file <= 7; ++file) {
    const char c = core::StartupCheckChar(file);
    EXPECT_TRUE(c >= '0' && c <= '9') << file;
    EXPECT_TRUE(reachable(c, 0)) << file;
  }
  for (int level = 2; level <= 7; ++level) {
    const char c = core::LevelCheckChar(level);
    EXPECT_TRUE(c >= '0' && c <= '9') << level;
    EXPECT_TRUE(reachable(c, 1)) << level;
    EXPECT_GE(core::LevelMinLines(level), 11) << level;
    EXPECT_LE(core::LevelMinLines(level), 50) << level;
  }
  EXPECT_EQ(core::StartupCheckChar(0), 0);
  EXPECT_EQ(core::LevelCheckChar(1), 0);
}

TEST(QuestionTextKey, IgnoresCaseAndSpacing) {
  EXPECT_EQ(core::QuestionTextKey(cp("  Kas  yra ŽUVIS? ")), core::QuestionTextKey(cp("kas yra žuvis?")));
  EXPECT_NE(core::QuestionTextKey(cp("žuvis")), core::QuestionTextKey("zuvis"));
}

class StartupValidationTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir.file("kls")); }

  // A file of `lines` lines whose line index 5 starts with file n's check character.
  void writeGood(int n, int lines = 7) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += (i == 5 ? storedLineStartingWith(core::StartupCheckChar(n)) : "line") + "\r\n";
    write(n, text);
  }
  void write(int n, const std::string& text) { dir.write("kls/k" + std::to_string(n) + ".kls", text); }
  std::string path(int n) const { return dir.path() + "/kls/k" + std::to_string(n) + ".kls"; }
  // The file as a message names it (on Windows with backslashes).
  std::string shown(int n) const { return core::pathForMessage(path(n)); }

  testutil::TempDir dir;
};

TEST_F(StartupValidationTest, SevenLinesWithTheRightCharactersPassAndAreCounted) {
  for (int n = 1; n <= 7; ++n) writeGood(n, n == 4 ? 50 : 7);
  const auto v = core::ValidateQuestionFiles(dir.path());
  EXPECT_TRUE(v.ok) << core::toUtf8(v.line1);
  EXPECT_EQ(v.total, 6 * 7 + 50);
}

TEST_F(StartupValidationTest, DamagedFilesAreNamed) {
  struct Case {
    const char* name;
    std::string text;
  };
  const char right = core::StartupCheckChar(2);
  const char wrong = right == '0' ? '1' : '0';
  const Case cases[] = {
      {"six lines", "a\r\nb\r\nc\r\nd\r\ne\r\n" + storedLineStartingWith(right) + "\r\n"},
      {"empty file", ""},
      {"wrong check character", "a\r\nb\r\nc\r\nd\r\ne\r\n" + storedLineStartingWith(wrong) + "\r\ng\r\n"},
      {"empty line 6", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\ng\r\nh\r\n"},
  };
  for (const auto& c : cases) {
    for (int n = 1; n <= 7; ++n) writeGood(n);
    write(2, c.text);
    const auto v = core::ValidateQuestionFiles(dir.path());
    EXPECT_FALSE(v.ok) << c.name;
    EXPECT_EQ(v.line1, cp("Pažeistas failas: ") + shown(2)) << c.name;
    EXPECT_EQ(v.line2, cp("Prašome įdiegti ProtoVartiją iš naujo.")) << c.name;
  }
}

TEST_F(StartupValidationTest, MissingFileStopsTheCheckThere) {
  writeGood(1);
  writeGood(2);
  // k3 missing; k4 damaged and k5..k7 missing: only k3 may be named.
  write(4, "");
  const auto v = core::ValidateQuestionFiles(dir.path());
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.line1, cp("Nerastas failas ") + shown(3));
  EXPECT_EQ(v.line2, cp("Prašome įdiegti ProtoVartiją iš naujo."));
}

TEST_F(StartupValidationTest, AFolderInPlaceOfAFileIsNotAFile) {
  for (int n = 1; n <= 7; ++n) writeGood(n);
  std::filesystem::remove(path(5));
  std::filesystem::create_directories(path(5));
  const auto v = core::ValidateQuestionFiles(dir.path());
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.line1, cp("Nerastas failas ") + shown(5));
}

TEST(LevelBankCheck, NeedsTheLevelCharacterAndEnoughLines) {
  auto bank = [](int lines, char second) {
    core::LineList l;
    for (int i = 0; i < lines; ++i) l.append(i == 10 ? storedLineStartingWith('0', second) : "x");
    return l;
  };
  for (int level = 2; level <= 7; ++level) {
    const char c = core::LevelCheckChar(level);
    const int min = core::LevelMinLines(level);
    EXPECT_TRUE(core::CheckLevelBank(bank(min, c), level)) << level;
    EXPECT_FALSE(core::CheckLevelBank(bank(min - 1, c), level)) << level;
    EXPECT_FALSE(core::CheckLevelBank(bank(min, static_cast<char>(c + 1)), level)) << level;
  }
  EXPECT_FALSE(core::CheckLevelBank(core::LineList{}, 3));
  EXPECT_FALSE(core::CheckLevelBank(bank(60, core::LevelCheckChar(2)), 1));
  EXPECT_FALSE(core::CheckLevelBank(bank(60, core::LevelCheckChar(2)), 8));
}

TEST(LevelBankCheck, Messages) {
  EXPECT_EQ(core::LevelBankDamagedMessage(),
            cp("Pažeistas vienas iš ProtoVartijos failų.\nPrašome įdiegti ProtoVartiją iš naujo."));
  EXPECT_EQ(core::MissingLevelFileMessage("/g/kls/k3.kls"),
            cp("Nerastas failas: ") + core::pathForMessage("/g/kls/k3.kls") +
                cp("\nPrašome įdiegti ProtoVartiją iš naujo."));
  EXPECT_EQ(core::QuestionFilePath("/g", 3), "/g/kls/k3.kls");
}
