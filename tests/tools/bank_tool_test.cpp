#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "../unit/temp_dir.h"
#include "banks.h"
#include "commands.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"
#include "core/question.h"
#include "csv.h"
#include "source_format.h"

namespace fs = std::filesystem;
using namespace klausimynas;

namespace {

struct Outcome {
  int code;
  std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = RunCommand(args, out, err);
  return {code, out.str(), err.str()};
}

// A question of exactly `length` code page 1257 characters, unique by `id`.
core::Question makeQuestion(int level, int id, int length) {
  std::string text = core::cp("Ar ") + std::to_string(level) + "." + std::to_string(id) + core::cp(" ąžuolas");
  while (static_cast<int>(text.size()) < length - 1) text += 'x';
  text.resize(static_cast<std::size_t>(length - 1));
  text += '?';
  return {text, {"A" + std::to_string(id), "B" + std::to_string(id), core::cp("Č") + std::to_string(id)}, 1 + id % 3};
}

// `count` questions whose lengths run through 30..69, so every check character is reachable.
std::vector<core::Question> levelQuestions(int level, int count) {
  std::vector<core::Question> qs;
  for (int i = 0; i < count; ++i) qs.push_back(makeQuestion(level, i, 30 + (i * 7) % 40));
  return qs;
}

std::string sourceText(int level, const std::vector<core::Question>& qs) {
  std::string text = SourceHeader(level);
  for (const auto& q : qs) text += FormatRecord(q) + "\n";
  return text;
}

std::multiset<std::string> keysOf(const std::vector<core::Question>& qs) {
  std::multiset<std::string> keys;
  for (const auto& q : qs) keys.insert(core::BuildDecodedLine(q, 0));
  return keys;
}

class BankTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(src());
    for (int level = 1; level <= 7; ++level) {
      questions[level] = levelQuestions(level, 45);
      writeSource(level, sourceText(level, questions[level]));
    }
  }
  std::string src() const { return dir.file("src"); }
  std::string game() const { return dir.file("game"); }
  std::string sourcePath(int level) const { return src() + "/" + SourceFileName(level); }
  void writeSource(int level, const std::string& text) const { core::writeFileAtomic(sourcePath(level), text); }
  core::LineList bank(int level) const {
    core::LineList l;
    l.loadFromFile(core::QuestionFilePath(game(), level));
    return l;
  }

  testutil::TempDir dir;
  std::vector<core::Question> questions[8];
};

}  // namespace

TEST_F(BankTool, EncodedBanksPassTheGamesOwnChecks) {
  const Outcome r = run({"encode", src(), game()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const auto startup = core::ValidateQuestionFiles(game());
  EXPECT_TRUE(startup.ok) << core::toUtf8(startup.line1);
  EXPECT_EQ(startup.total, 7 * 45);
  for (int level = 1; level <= 7; ++level) {
    const auto b = bank(level);
    EXPECT_EQ(b.get(core::kStartupCheckLine)[0], core::StartupCheckChar(level)) << level;
    if (level >= 2) {
      EXPECT_TRUE(core::CheckLevelBank(b, level)) << level;
      EXPECT_GE(b.count(), core::LevelMinLines(level));
    }
    // Every line as the game shows it: not damaged, and the right answer where it was.
    for (int i = 0; i < b.count(); ++i) {
      const auto shown = core::ParseDecodedLine(core::DecodeQuestionLine(b.get(i)), i);
      ASSERT_FALSE(shown.damaged) << level << ":" << i;
    }
  }
  EXPECT_EQ(run({"check", game()}).code, kExitOk);
}

TEST_F(BankTool, DecodeGivesBackTheSameQuestionsAndReEncodesIdentically) {
  ASSERT_EQ(run({"encode", src(), game()}).code, kExitOk);
  const std::string back = dir.file("back");
  const Outcome d = run({"decode", game(), back});
  ASSERT_EQ(d.code, kExitOk) << d.err;
  for (int level = 1; level <= 7; ++level) {
    const auto parsed = ParseSource(core::readWholeFile(back + "/" + SourceFileName(level)), "x");
    ASSERT_TRUE(parsed.problems.empty());
    std::vector<core::Question> qs;
    for (const auto& rec : parsed.records) qs.push_back(rec.q);
    EXPECT_EQ(keysOf(qs), keysOf(questions[level])) << level;
  }
  const std::string game2 = dir.file("game2");
  ASSERT_EQ(run({"encode", back, game2}).code, kExitOk);
  for (int level = 1; level <= 7; ++level)
    EXPECT_EQ(core::readWholeFile(core::QuestionFilePath(game2, level)),
              core::readWholeFile(core::QuestionFilePath(game(), level)));
  // Sources already there are not overwritten unless asked.
  EXPECT_EQ(run({"decode", game(), back}).code, kExitRefused);
  EXPECT_EQ(run({"decode", game(), back, "--perrasyti"}).code, kExitOk);
}

TEST(BankOrder, KeepsSourceOrderAndOnlyPlacesTheCheckLines) {
  auto qs = levelQuestions(3, 45);
  std::string why;
  const auto order = BankOrder(qs, 3, &why);
  ASSERT_TRUE(order) << why;
  ASSERT_EQ(order->size(), qs.size());
  std::vector<int> others;
  for (std::size_t i = 0; i < order->size(); ++i) {
    if (i != 5 && i != 10) others.push_back((*order)[i]);
  }
  EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));
  // Questions added at the end of the source leave every earlier line where it was.
  auto more = qs;
  more.push_back(makeQuestion(3, 100, 37));
  more.push_back(makeQuestion(3, 101, 44));
  const auto order2 = BankOrder(more, 3, &why);
  ASSERT_TRUE(order2);
  EXPECT_TRUE(std::equal(order->begin(), order->end(), order2->begin()));
}

TEST(BankOrder, OneQuestionCannotServeBothCheckLines) {
  // Level 2 needs 40-49 characters at line 5 and a length ending in 7 at line 10. Only one
  // question of length 47 fits both; with another 47 the pair is found.
  std::vector<core::Question> qs;
  for (int i = 0; i < 40; ++i) qs.push_back(makeQuestion(2, i, 20));
  qs[30] = makeQuestion(2, 30, 47);
  std::string why;
  EXPECT_FALSE(BankOrder(qs, 2, &why));
  EXPECT_NE(why.find("11-ai banko eilutei"), std::string::npos) << why;
  qs[31] = makeQuestion(2, 31, 27);
  const auto order = BankOrder(qs, 2, &why);
  ASSERT_TRUE(order) << why;
  EXPECT_EQ((*order)[5], 30);
  EXPECT_EQ((*order)[10], 31);
}

TEST_F(BankTool, EncodeRefusesFaultySourcesNamingFileAndLine) {
  const std::string good = "Klausimas: Kuri upė yra ilgiausia Lietuvoje?\n1: Nemunas\n2: Neris\n3: Venta\nTeisingas: 1\n";
  struct Case {
    const char* name;
    std::string record;  // put after the good records
    int lineOffset;      // of the line named, counted from the record's first line
    std::string message;
  };
  const std::string tail = "\n1: a\n2: b\n3: c\nTeisingas: 1\n";
  const Case cases[] = {
      {"100 bytes in code page 1257", "Klausimas: ą" + std::string(99, 'x') + tail, 0, "Klausimas per ilgas: 100"},
      {"character outside the code page", "Klausimas: Kas yra Ж?" + tail, 0, "simbolio „Ж“ negalima"},
      {"invalid UTF-8", "Klausimas: Kas \xff?" + tail, 0, "netinkamas UTF-8"},
      {"missing field", "Klausimas: Kas?\n1: a\n2: b\nTeisingas: 1\n", 0, "trūksta lauko „3:“"},
      {"repeated field", "Klausimas: Kas?\n1: a\n2: b\n3: c\n1: d\nTeisingas: 1\n", 4, "„1:“ įraše pakartotas"},
      {"unknown field", "Klausimas: Kas?\n1: a\n2: b\n3: c\n4: d\nTeisingas: 1\n", 4, "nežinomas laukas „4“"},
      {"line without a field name", "Klausimas: Kas?" + tail + "tęsinys\n", 5, "nėra lauko pavadinimo"},
      {"correct answer 4", "Klausimas: Kas?\n1: a\n2: b\n3: c\nTeisingas: 4\n", 4, "1, 2 arba 3, o ne „4“"},
      {"correct answer not a number", "Klausimas: Kas?\n1: a\n2: b\n3: c\nTeisingas: pirmas\n", 4, "1, 2 arba 3"},
      {"identical answers", "Klausimas: Kas?\n1: Vilnius\n2: b\n3: vilnius\nTeisingas: 1\n", 0, "vienodi 1 ir 3"},
      {"empty answer", "Klausimas: Kas?\n1:\n2: b\n3: c\nTeisingas: 1\n", 0, "1 atsakymas tuščias"},
      {"duplicated question", "Klausimas: KURI upė yra  ilgiausia Lietuvoje?" + tail, 0, "klausimas kartojasi"},
  };
  const std::string base = sourceText(2, questions[2]) + good + "\n";
  const int line = static_cast<int>(std::count(base.begin(), base.end(), '\n')) + 1;
  for (const auto& c : cases) {
    writeSource(2, base + c.record);
    const Outcome r = run({"encode", src(), game()});
    EXPECT_EQ(r.code, kExitRefused) << c.name;
    const std::string where = sourcePath(2) + ":" + std::to_string(line + c.lineOffset) + ": ";
    EXPECT_NE(r.err.find(where), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_FALSE(fs::exists(game())) << c.name << ": something was written";
  }
}

TEST_F(BankTool, EncodeRefusesBanksOfTheWrongSize) {
  struct Case {
    const char* name;
    int level;
    std::vector<core::Question> qs;
    const char* message;
  };
  const Case cases[] = {
      {"level 2 below its minimum", 2, levelQuestions(2, core::LevelMinLines(2) - 1), "per mažai klausimų"},
      {"level 1 below seven", 1, levelQuestions(1, 6), "per mažai klausimų"},
      {"more than the field holds", 4, levelQuestions(4, core::kMaxBankLines + 1), "per daug klausimų: 961"},
      {"no length fits line 6", 5, std::vector<core::Question>(), "nė vienas klausimas netinka 6-ai"},
  };
  for (const auto& c : cases) {
    auto qs = c.qs;
    if (qs.empty()) {
      for (int i = 0; i < 45; ++i) qs.push_back(makeQuestion(c.level, i, 20 + i % 10));
    }
    for (int level = 1; level <= 7; ++level) writeSource(level, sourceText(level, level == c.level ? qs : questions[level]));
    const Outcome r = run({"encode", src(), game()});
    EXPECT_EQ(r.code, kExitRefused) << c.name;
    EXPECT_NE(r.err.find(sourcePath(c.level) + ": "), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_FALSE(fs::exists(game())) << c.name;
  }
  // The largest bank the field allows is fine.
  writeSource(4, sourceText(4, levelQuestions(4, core::kMaxBankLines)));
  writeSource(5, sourceText(5, questions[5]));
  const Outcome r = run({"encode", src(), game()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(run({"check", game()}).code, kExitOk);
}

TEST_F(BankTool, MissingSourceIsRefused) {
  fs::remove(sourcePath(6));
  const Outcome r = run({"encode", src(), game()});
  EXPECT_EQ(r.code, kExitRefused);
  EXPECT_NE(r.err.find(sourcePath(6) + ": failas nerastas"), std::string::npos) << r.err;
}

TEST_F(BankTool, CheckReportsWhatTheGameWouldRefuseAndBrokenLines) {
  ASSERT_EQ(run({"encode", src(), game()}).code, kExitOk);
  auto b4 = bank(4);
  b4.set(2, core::EncodeQuestionLine("99xx"));
  b4.set(core::kLevelCheckLine, "0" + b4.get(0));  // the line is broken and misses the level character
  core::writeFileAtomic(core::QuestionFilePath(game(), 4), b4.text());
  auto b6 = bank(6);
  core::LineList shortBank;
  for (int i = 0; i < 6; ++i) shortBank.append(b6.get(i));
  core::writeFileAtomic(core::QuestionFilePath(game(), 6), shortBank.text());

  const Outcome r = run({"check", game()});
  EXPECT_EQ(r.code, kExitRefused);
  const std::string k4 = core::QuestionFilePath(game(), 4), k6 = core::QuestionFilePath(game(), 6);
  EXPECT_NE(r.err.find(k4 + ":3: eilutė per trumpa"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(k4 + ":11: antrasis simbolis"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(k6 + ": per mažai eilučių: 6"), std::string::npos) << r.err;
  // The game's own start-up message comes first, for the first bad file.
  EXPECT_NE(r.err.find("Pažeistas failas: " + k6), std::string::npos) << r.err;
  // A bank the game cannot read back is not decoded into sources either.
  EXPECT_EQ(run({"decode", game(), dir.file("back")}).code, kExitRefused);
  EXPECT_FALSE(fs::exists(dir.file("back")));
}

TEST(Csv, ReadsQuotedFieldsAsSpreadsheetsWriteThem) {
  const std::string text =
      "\xEF\xBB\xBFlygis,klausimas,atsakymas1\r\n"
      "1,\"Kas, kur, kada?\",\"Jis sakė \"\"taip\"\"\"\r\n"
      "\r\n"
      ",,\r\n"
      "2,\"dvi\neilutės\",\r\n"
      "3,paprastas,\"\"";
  const CsvTable t = ParseCsv(text, "f.csv");
  ASSERT_FALSE(t.problem) << t.problem->message;
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[0].cells, (std::vector<std::string>{"lygis", "klausimas", "atsakymas1"}));
  EXPECT_EQ(t.rows[1].cells, (std::vector<std::string>{"1", "Kas, kur, kada?", "Jis sakė \"taip\""}));
  EXPECT_EQ(t.rows[2].cells, (std::vector<std::string>{"2", "dvi\neilutės", ""}));
  EXPECT_EQ(t.rows[2].line, 5);
  EXPECT_EQ(t.rows[3].cells, (std::vector<std::string>{"3", "paprastas", ""}));
  EXPECT_EQ(t.rows[3].line, 7);

  const CsvTable semi = ParseCsv("lygis;klausimas\n1;\"a;b\"\n", "f.csv");
  ASSERT_EQ(semi.rows.size(), 2u);
  EXPECT_EQ(semi.rows[1].cells, (std::vector<std::string>{"1", "a;b"}));
}

TEST(Csv, MalformedQuotingIsReportedWithItsLine) {
  const CsvTable open = ParseCsv("a,b\n1,\"never closed\n2,3\n", "f.csv");
  ASSERT_TRUE(open.problem);
  EXPECT_EQ(open.problem->line, 2);
  const CsvTable junk = ParseCsv("a,b\n\"x\"y,2\n", "f.csv");
  ASSERT_TRUE(junk.problem);
  EXPECT_EQ(junk.problem->line, 2);
}

TEST(Csv, FormulaGuardSurvivesTheRoundTrip) {
  for (const std::string v : {"-5", "=SUM(A1)", "+370", "@x", "'x", "'=x", "''", "plain", "", "\"q\""}) {
    const std::string field = CsvField(v);
    const CsvTable t = ParseCsv(field + "\n", "f.csv");
    ASSERT_FALSE(t.problem) << v;
    const std::string cell = t.rows.empty() ? std::string() : t.rows[0].cells[0];
    EXPECT_EQ(CsvCellValue(cell), v);
    EXPECT_TRUE(cell.empty() || (cell[0] != '=' && cell[0] != '+' && cell[0] != '-' && cell[0] != '@')) << v;
  }
}

TEST_F(BankTool, ExportEditImportGivesBanksThatPassCheck) {
  const std::string csv = dir.file("all.csv");
  ASSERT_EQ(run({"export", src(), csv}).code, kExitOk);
  std::string text = core::readWholeFile(csv);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // A spreadsheet user adds a row with commas and quotes, and changes nothing else.
  text += "\"3\",\"Kas parašė \"\"Metus\"\", ir kada?\",\"Donelaitis\",\"Maironis\",\"Baranauskas\",\"1\"\r\n";
  core::writeFileAtomic(csv, text);
  const Outcome imp = run({"import", csv, src()});
  ASSERT_EQ(imp.code, kExitOk) << imp.err;
  EXPECT_NE(imp.out.find(sourcePath(3) + ": pridėta 1, atnaujinta 0, nepakeista 45"), std::string::npos) << imp.out;
  // Untouched levels are not rewritten at all.
  EXPECT_EQ(core::readWholeFile(sourcePath(5)), sourceText(5, questions[5]));

  ASSERT_EQ(run({"encode", src(), game()}).code, kExitOk);
  EXPECT_EQ(run({"check", game()}).code, kExitOk);
  const auto back = DecodeBank(bank(3), "k3");
  ASSERT_TRUE(back.problems.empty());
  EXPECT_EQ(back.questions.size(), 46u);
  EXPECT_EQ(core::toUtf8(back.questions.back().text), "Kas parašė \"Metus\", ir kada?");
  // Importing the same file again changes nothing.
  const std::string before = core::readWholeFile(sourcePath(3));
  ASSERT_EQ(run({"import", csv, src()}).code, kExitOk);
  EXPECT_EQ(core::readWholeFile(sourcePath(3)), before);
}

TEST_F(BankTool, ImportUpdatesAnExistingQuestionInPlaceAndKeepsComments) {
  const std::string source =
      "# mano komentaras\n\nKlausimas: Kuri upė yra ilgiausia Lietuvoje?\n"
      "# dar vienas\n1: Neris\n2: Nemunas\n3: Venta\nTeisingas: 1\n\nKlausimas: Kiek?\n1: 1\n2: 2\n3: 3\nTeisingas: 2\n";
  writeSource(7, source);
  const std::string csv = dir.write("upd.csv",
                                    "klausimas;atsakymas1;atsakymas2;atsakymas3;teisingas\n"
                                    "kuri upė yra ilgiausia Lietuvoje?;Nemunas;Neris;Venta;1\n"
                                    "Naujas klausimas?;'-1;'=2;3;1\n");
  const Outcome r = run({"import", csv, src(), "--level", "7"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(core::readWholeFile(sourcePath(7)),
            "# mano komentaras\n\nKlausimas: kuri upė yra ilgiausia Lietuvoje?\n"
            "# dar vienas\n1: Nemunas\n2: Neris\n3: Venta\nTeisingas: 1\n\nKlausimas: Kiek?\n1: 1\n2: 2\n3: 3\nTeisingas: 2\n"
            "\nKlausimas: Naujas klausimas?\n1: -1\n2: =2\n3: 3\nTeisingas: 1\n");
  // Too few questions for level 7 yet: imported, with a note that encode would refuse.
  EXPECT_NE(r.err.find("pastaba"), std::string::npos) << r.err;
}

TEST_F(BankTool, ImportRefusesFaultyRowsAndWritesNothing) {
  const std::string header = "lygis,klausimas,atsakymas1,atsakymas2,atsakymas3,teisingas\n";
  struct Case {
    const char* name;
    std::string csv;
    const char* message;
  };
  const Case cases[] = {
      {"line break inside a question", header + "2,\"Kas\nčia?\",a,b,c,1\n", "eilutės lūžis"},
      {"level 8", header + "8,Kas?,a,b,c,1\n", "lygis turi būti nuo 1 iki 7"},
      {"correct answer 0", header + "2,Kas?,a,b,c,0\n", "1, 2 arba 3"},
      {"missing cell", header + "2,Kas?,a,b,1\n", "trūksta laukų"},
      {"extra cell", header + "2,Kas?,a,b,c,1,x\n", "per daug laukų"},
      {"same answers", header + "2,Kas?,a,A,c,1\n", "vienodi 1 ir 2"},
      {"too long", header + "2," + std::string(100, 'k') + ",a,b,c,1\n", "per ilgas"},
      {"outside the code page", header + "2,Kas Ж?,a,b,c,1\n", "„Ж“"},
      {"twice in the file", header + "2,Kas?,a,b,c,1\n2,KAS?,d,e,f,1\n", "kartojasi"},
      {"unknown column", "lygis,klausimas,atsakymas1,atsakymas2,atsakymas3,teisingas,pastaba\n", "nežinomas stulpelis"},
      {"missing column", "klausimas,atsakymas1,atsakymas2,atsakymas3,teisingas\n", "trūksta stulpelio „lygis“"},
      {"unclosed quote", header + "2,\"Kas?,a,b,c,1\n", "neuždarytos"},
      {"empty file", "", "antraštės"},
  };
  const std::string before = core::readWholeFile(sourcePath(2));
  for (const auto& c : cases) {
    const std::string csv = dir.write("bad.csv", c.csv);
    const Outcome r = run({"import", csv, src()});
    EXPECT_EQ(r.code, kExitRefused) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(core::readWholeFile(sourcePath(2)), before) << c.name;
  }
  // A faulty source is not merged into.
  writeSource(2, before + "\nKlausimas: be atsakymų\n");
  const std::string csv = dir.write("ok.csv", header + "2,Naujas?,a,b,c,1\n");
  EXPECT_EQ(run({"import", csv, src()}).code, kExitRefused);
}

TEST(BankToolUsage, WrongArgumentsAndHelp) {
  EXPECT_EQ(run({}).code, kExitUsage);
  EXPECT_EQ(run({"encode", "only-one"}).code, kExitUsage);
  EXPECT_EQ(run({"frobnicate", "a", "b"}).code, kExitUsage);
  EXPECT_EQ(run({"import", "a.csv", "dir", "--level", "9"}).code, kExitUsage);
  EXPECT_EQ(run({"encode", "a", "b", "--perrasyti"}).code, kExitUsage);
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  for (const char* cmd : {"encode", "decode", "check", "import", "export"})
    EXPECT_NE(help.out.find(std::string("klausimynas ") + cmd), std::string::npos) << cmd;
}

TEST(HostileInput, ReadersNeverCrashOnGarbage) {
  std::mt19937 rng(12345);
  static const char kAlphabet[] = "Klausimas:Teisingas123 \"\n\r,;#'\xC4\x85\xff\x00-=";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < 300; ++round) {
    std::string junk;
    const int n = static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) {
      junk += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    const SourceFile s = ParseSource(junk, "s");
    for (const auto& r : s.records) EXPECT_FALSE(QuestionFault(r.q));
    (void)ParseCsv(junk, "c");
    core::LineList bank;
    bank.setText(junk);
    (void)CheckBank(bank, 1 + round % 7, "b");
    for (int i = 0; i < bank.count(); ++i) (void)core::ParseDecodedLine(core::DecodeQuestionLine(bank.get(i)), i);
  }
}

// All files or none: a file that cannot be written, or cannot replace its old one, leaves
// every file as it was and no temporary behind.
TEST(WriteAllOrNone, AFailureAnywhereChangesNoFile) {
  testutil::TempDir dir;
  const std::string k1 = dir.file("k1.txt"), k7 = dir.file("k7.txt");
  core::writeFileAtomic(k1, "old 1");
  auto folderHoldsOnly = [&](std::set<std::string> names) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.file(""))) found.insert(e.path().filename().string());
    return found == names;
  };
  std::ostringstream err;
  // The second file's folder is missing: its text cannot be written.
  EXPECT_FALSE(WriteAllOrNone({{k1, "new 1"}, {dir.file("no/k7.txt"), "new 7"}}, err));
  EXPECT_EQ(core::readWholeFile(k1), "old 1");
  EXPECT_TRUE(folderHoldsOnly({"k1.txt"}));
  // The second file's place is taken by a folder: its text is written, but cannot replace it.
  fs::create_directories(k7 + "/inside");
  EXPECT_FALSE(WriteAllOrNone({{k1, "new 1"}, {k7, "new 7"}}, err));
  EXPECT_EQ(core::readWholeFile(k1), "old 1");
  EXPECT_TRUE(folderHoldsOnly({"k1.txt", "k7.txt"}));
  EXPECT_FALSE(err.str().empty());
  fs::remove_all(k7);
  EXPECT_TRUE(WriteAllOrNone({{k1, "new 1"}, {k7, "new 7"}}, err));
  EXPECT_EQ(core::readWholeFile(k1), "new 1");
  EXPECT_EQ(core::readWholeFile(k7), "new 7");
  EXPECT_TRUE(folderHoldsOnly({"k1.txt", "k7.txt"}));
}
