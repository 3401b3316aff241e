#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../unit/temp_dir.h"
#include "commands.h"
#include "core/cp1257.h"
#include "lint.h"
#include "source_format.h"
#include "text_width.h"
#include "ui/text_renderer.h"

using namespace klausimynas;

namespace {

struct Q {
  std::string text;
  std::string a1, a2, a3;
  int correct;
};

// A source with a header comment, so that record k (0-based) starts at line 2 + 6k.
std::string source(const std::vector<Q>& qs) {
  std::string s = "# bandymas\n";
  for (const auto& q : qs) {
    s += "Klausimas: " + q.text + "\n1: " + q.a1 + "\n2: " + q.a2 + "\n3: " + q.a3 +
         "\nTeisingas: " + std::to_string(q.correct) + "\n\n";
  }
  return s;
}
int recordLine(int k) { return 2 + 6 * k; }

// A question of exactly `length` code page 1257 characters.
std::string sized(std::string text, int length) {
  while (static_cast<int>(core::cp(text).size()) < length - 1) text += '.';
  return text + "?";
}

// `count` distinct, rule-abiding questions of `level` whose right answers go round 1, 2, 3;
// the 6th and 11th have lengths the game's checks accept at those lines.
std::vector<Q> fillers(int level, int count, const std::string& tag = "") {
  static const char* const kNames[] = {"Ąžuolas", "Beržas", "Klevas", "Liepa", "Uosis", "Guoba", "Eglė", "Pušis",
                                       "Gluosnis", "Alksnis", "Drebulė", "Skroblas", "Kadagys", "Bukas",
                                       "Kaštonas", "Riešutmedis", "Šermukšnis", "Ieva", "Obelis", "Kriaušė"};
  static const int kAt5[8] = {0, 37, 47, 37, 47, 37, 47, 57};
  static const int kAt10[8] = {0, 40, 47, 44, 48, 45, 49, 46};
  std::vector<Q> qs;
  for (int i = 0; i < count; ++i) {
    const std::string n = tag + std::to_string(i);
    std::string text = "Kuris medis pažymėtas numeriu " + n + "?";
    if (i == 5) text = sized("Kuris medis pažymėtas numeriu " + n, kAt5[level]);
    if (i == 10) text = sized("Kuris medis pažymėtas numeriu " + n, kAt10[level]);
    qs.push_back({text, std::string(kNames[i % 20]) + " " + n, std::string(kNames[(i + 7) % 20]) + " " + n,
                  std::string(kNames[(i + 13) % 20]) + " " + n, 1 + i % 3});
  }
  return qs;
}

LintReport lintLevels(const std::vector<std::pair<int, std::vector<Q>>>& levels, const TextMeasure& measure = {}) {
  std::vector<LintLevel> in;
  for (const auto& [level, qs] : levels) {
    const std::string path = "k" + std::to_string(level) + ".txt";
    SourceFile src = ParseSource(source(qs), path);
    EXPECT_TRUE(src.problems.empty()) << FormatProblem(src.problems.front());
    in.push_back({level, path, std::move(src.records)});
  }
  return Lint(in, measure);
}

std::string all(const LintReport& r) {
  std::string s;
  for (const auto& p : r.problems) s += FormatProblem(p) + "\n";
  return s;
}

bool has(const LintReport& r, const std::string& file, int line, const std::string& fragment) {
  for (const auto& p : r.problems) {
    if (p.file == file && p.line == line && p.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(Lint, FillersAreClean) {
  const auto r = lintLevels({{2, fillers(2, 12)}, {3, fillers(3, 12, "b")}});
  EXPECT_TRUE(r.problems.empty()) << all(r);
}

TEST(Lint, TypographyAndTheClosingQuestionMark) {
  struct Case {
    Q q;
    int field;  // 0 question, 1..3 answers
    const char* message;
  };
  const Case cases[] = {
      {{"Kas parašė \"Metus\"?", "a", "b", "c", 1}, 0, "tiesios kabutės"},
      {{"Kas parašė „Metus”?", "a", "b", "c", 1}, 0, "angliška kabutė"},
      {{"Kas parašė „Metus?", "a", "b", "c", 1}, 0, "nesuporuotos kabutės"},
      {{"Kas parašė Metus“?", "a", "b", "c", 1}, 0, "nesuporuotos kabutės"},
      {{"Kaip vadinama skulptūra - Rūpintojėlis?", "a", "b", "c", 1}, 0, "vietoj brūkšnio"},
      {{"Kokia temperatūra?", "a", "-273,15 laipsnio", "c", 1}, 2, "vietoj minuso"},
      {{"Kada vyko karas?", "a", "b", "1914-1918", 1}, 3, "tarp skaičių"},
      {{"Kas yra ilgasis brūkšnys — ?", "a", "b", "c", 1}, 0, "ilgasis brūkšnys"},
      {{"Kuri upė ilgiausia.", "a", "b", "c", 1}, 0, "klaustuku"},
  };
  for (const auto& c : cases) {
    auto qs = fillers(2, 12);
    qs[3] = c.q;  // right answer 1, as the filler there
    const auto r = lintLevels({{2, qs}});
    EXPECT_TRUE(has(r, "k2.txt", recordLine(3) + c.field, c.message)) << c.message << "\n" << all(r);
  }
  // What stays allowed: Lithuanian quotes, an en dash, hyphens inside words, 2-ojo.
  auto qs = fillers(2, 12);
  qs[3] = {"Kas – ne „Metų“ autorius, o 2-ojo tomo vertėjas?", "Jonas Jablonskis-Rygiškių", "–5", "1914–1918", 1};
  EXPECT_TRUE(lintLevels({{2, qs}}).problems.empty());
}

TEST(Lint, RightAnswerPositionsPerLevel) {
  // Share: 6 of 12 right at position 1 is 50 %, above the 40 % limit.
  auto qs = fillers(2, 12);
  for (int i : {1, 4, 7}) qs[static_cast<std::size_t>(i)].correct = 1;  // 2 -> 1 at three places
  auto r = lintLevels({{2, qs}});
  EXPECT_TRUE(has(r, "k2.txt", 0, "teisingas 1-asis atsakymas 7 klausimų iš 12")) << all(r);
  EXPECT_TRUE(has(r, "k2.txt", 0, "teisingas 2-asis atsakymas 1 klausimų iš 12")) << all(r);  // too seldom

  // A run of four: reported at the fourth, once.
  qs = fillers(2, 15);
  for (int i = 6; i <= 9; ++i) qs[static_cast<std::size_t>(i)].correct = 3;
  qs[5].correct = 2;  // 5 would otherwise be 3 and make the run five long
  r = lintLevels({{2, qs}});
  EXPECT_TRUE(has(r, "k2.txt", recordLine(9) + 4, "daugiau kaip 3 kartus iš eilės (nuo " + std::to_string(recordLine(6))))
      << all(r);
  int runs = 0;
  for (const auto& p : r.problems) runs += p.message.find("iš eilės") != std::string::npos ? 1 : 0;
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0].longestRun, 4);
}

TEST(Lint, WhereTheRightNumberLies) {
  // Five number questions, the right one in the middle four times (80 %).
  auto qs = fillers(3, 15);
  const Q numbers[] = {{"Kiek kojų turi voras?", "6", "8", "10", 2},
                       {"Kiek dienų turi vasaris keliamaisiais metais?", "28", "29", "30", 2},
                       {"Kiek planetų sukasi aplink Saulę?", "7", "8", "9", 2},
                       {"Kokia absoliutaus nulio temperatūra?", "–459,67 °C", "–273,15 °C", "–100 °C", 2},
                       {"Kuriais metais įvyko Žalgirio mūšis?", "1 410 m.", "1385 m.", "1236 m.", 1}};
  const int at[] = {0, 3, 6, 9, 12};
  for (int k = 0; k < 5; ++k) qs[static_cast<std::size_t>(at[k])] = numbers[k];
  auto r = lintLevels({{3, qs}});
  EXPECT_TRUE(has(r, "k3.txt", 0, "teisingas vidurinis skaičius 4 kartų iš 5 (80 %")) << all(r);
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0].numbers, (std::array<int, 3>{0, 4, 1}));

  // With fewer than five number questions the shares are shown but not judged.
  qs[12] = fillers(3, 15)[12];
  r = lintLevels({{3, qs}});
  EXPECT_FALSE(has(r, "k3.txt", 0, "skaičius")) << all(r);
}

TEST(Lint, HowThreeNumbersLie) {
  struct Case {
    std::array<double, 3> values;
    int right;
    Spacing want;
  };
  const Case cases[] = {
      {{1990, 1991, 1992}, 0, Spacing::kEven},
      {{28, 29, 31}, 2, Spacing::kIsolated},      // gaps 1 and 2
      {{10, 100, 1000}, 1, Spacing::kEven},       // even on the log scale
      {{1992, 1988, 1989}, 0, Spacing::kIsolated},
      {{1992, 1989, 1991}, 0, Spacing::kCloseOuter},
      {{1260, 1270, 1290}, 0, Spacing::kCloseOuter},  // close pair below, right the outer one of it
      {{1260, 1270, 1290}, 2, Spacing::kIsolated},
      {{1941, 1938, 1939}, 2, Spacing::kMiddle},
      {{10, 50, 100}, 2, Spacing::kCloseOuter},   // log: 50 and 100 are the close pair
      {{40, 50, 100}, 2, Spacing::kIsolated},     // linear, 100 < 3 x 40: 40 and 50 are close
      {{14, -44, -31}, 1, Spacing::kCloseOuter},  // negatives: linear
      {{0, 12, 31}, 0, Spacing::kCloseOuter},
      {{1385, 1410, 1430}, 1, Spacing::kEven},    // gaps 25 and 20: less than 1.5 times apart
      {{15, 10, 12}, 1, Spacing::kCloseOuter},    // gaps 2 and 3: 1.5 times apart is uneven
  };
  for (const auto& c : cases) {
    const Spacing got = NumberSpacing(c.values, c.right);
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.want))
        << c.values[0] << " / " << c.values[1] << " / " << c.values[2] << ", right " << c.right;
  }
}

// Twelve uneven number questions in a level: the right answer is the outer one of the close
// pair in six (50 %), isolated in two (17 %), the middle one in four.
std::vector<Q> spacingLevel() {
  auto qs = fillers(4, 30);
  const Q numbers[] = {
      {"Kuriais metais priimta Konstitucija?", "1992", "1989", "1991", 1},      // outer
      {"Kuriais metais žygiavo Napoleonas?", "1795", "1807", "1812", 3},        // outer
      {"Kuriais metais įvyko Durbės mūšis?", "1270", "1290", "1260", 3},        // outer
      {"Kiek kortų turi kaladė?", "36", "48", "52", 3},                        // outer
      {"Kiek bitų sudaro baitą?", "16", "8", "10", 2},                         // outer
      {"Kokio ilgio stadiono ratas?", "400 m", "500 m", "800 m", 1},           // outer
      {"Kiek stygų turi smuikas?", "4", "6", "7", 1},                          // isolated
      {"Kada nuskendo „Titanikas“?", "1921", "1925", "1912", 3},               // isolated
      {"Kiek dienų turi savaitė?", "5", "7", "12", 2},                         // middle
      {"Kiek kojų turi voras?", "6", "8", "14", 2},                            // middle
      {"Kiek planetų sukasi aplink Saulę?", "7", "8", "11", 2},                // middle
      {"Kiek žmonių žuvo per Sausio 13-osios įvykius?", "Apie 9", "Apie 14", "Apie 30", 2},  // middle
  };
  for (int k = 0; k < 12; ++k) {
    Q q = numbers[k];
    const auto at = static_cast<std::size_t>(12 + k);
    q.correct = qs[at].correct;  // keep the fillers' positions balanced
    // Put the intended right value at the filler's position.
    std::array<std::string, 3> a{numbers[k].a1, numbers[k].a2, numbers[k].a3};
    std::swap(a[static_cast<std::size_t>(numbers[k].correct - 1)], a[static_cast<std::size_t>(q.correct - 1)]);
    q.a1 = a[0];
    q.a2 = a[1];
    q.a3 = a[2];
    qs[at] = q;
  }
  return qs;
}

TEST(Lint, SpacingOfThreeNumbersPerLevel) {
  auto qs = spacingLevel();
  auto r = lintLevels({{4, qs}});
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0].spacing, (std::array<int, 3>{2, 4, 6}));
  EXPECT_TRUE(has(r, "k4.txt", 0, "teisingas kraštinis artimos poros skaičius 6 kartų iš 12 (50 %; turi būti nuo 25 % iki 40 %), eilutės " +
                                      std::to_string(recordLine(12))))
      << all(r);
  EXPECT_TRUE(has(r, "k4.txt", 0, "teisingas atskirasis skaičius 2 kartų iš 12 (17 %")) << all(r);
  EXPECT_FALSE(has(r, "k4.txt", 0, "teisingas vidurinis skaičius 4 kartų")) << all(r);  // 33 % is fair

  // Two outer ones made isolated by moving a distractor: 4 / 4 / 4 passes.
  for (std::size_t at : {12u, 13u}) {
    auto& q = qs[at];
    std::string* a[3] = {&q.a1, &q.a2, &q.a3};
    const std::string right = *a[q.correct - 1];
    // The two wrong values close together, far below the right one.
    int k = 0;
    for (int i = 0; i < 3; ++i)
      if (i != q.correct - 1) *a[i] = std::to_string(std::stoi(right) - 20 - k++);
  }
  r = lintLevels({{4, qs}});
  EXPECT_EQ(r.levels[0].spacing, (std::array<int, 3>{4, 4, 4}));
  EXPECT_FALSE(has(r, "k4.txt", 0, "netolygiai")) << all(r);

  // With fewer than twelve uneven questions the shares are shown, not judged.
  qs = spacingLevel();
  qs[23] = fillers(4, 30)[23];
  r = lintLevels({{4, qs}});
  EXPECT_EQ(r.levels[0].spacing, (std::array<int, 3>{2, 3, 6}));
  EXPECT_FALSE(has(r, "k4.txt", 0, "netolygiai")) << all(r);
}

TEST(Lint, NumberValues) {
  const std::pair<const char*, double> numbers[] = {
      {"1410", 1410}, {"10 000", 10000}, {"1 000 000 km", 1e6}, {"42,195 km", 42.195}, {"–273,15 laipsnio", -273.15},
      {"1/16", 0.0625}, {"44 m. pr. Kr.", -44}, {"14 m. po Kr.", 14}, {"90 °C", 90}, {"25 %", 25}, {"1914–1918", 1914},
      {"4,6 mlrd.", 4.6e9}, {"460 mln.", 4.6e8}, {"45 tūkst. km²", 45000}};
  for (const auto& [text, value] : numbers) {
    const auto v = NumberValue(core::cp(text));
    ASSERT_TRUE(v) << text;
    EXPECT_DOUBLE_EQ(*v, value) << text;
  }
  for (const char* text : {"Jis neapibrėžtas", "XIV a.", "H2O", "3D", "", "–", "Apollo 11"})
    EXPECT_FALSE(NumberValue(core::cp(text))) << text;
}

TEST(Lint, RepeatedQuestionsAndAnswerSets) {
  auto two = fillers(2, 12);
  auto three = fillers(3, 12, "t");
  two[2] = {"Kuri upė yra ilgiausia Lietuvoje?", "Nemunas", "Neris", "Venta", 1};
  three[1] = {"Kuri upė yra ilgiausia Lietuvoje?", "Nemunas", "Šventoji", "Dubysa", 2};     // exact, other level
  three[4] = {"KURI upe yra ilgiausia: Lietuvoje?", "Nemunas", "Minija", "Jūra", 2};       // normalised
  three[7] = {"Kuri yra ilgiausia upė Lietuvoje?", "Nemunas", "Nevėžis", "Šešupė", 2};     // words reordered
  three[8] = {"Kuri upė ilgiausia Lietuvoje?", "Akmena", "Nemunas", "Žeimena", 2};         // reworded, same answer
  three[10] = {"Kuri upė buvo ilgiausia Lietuvoje?", "Nemunas", "Alytupis", "Ūla", 1};      // one word changed
  three[9] = {"Kuris miestas stovi prie Nemuno?", "Venta", "nemunas", "Neris", 1};          // mirrored set
  three[11] = {"Kuris krūmas pažymėtas numeriu 8?", "Gluosnis", "Bukas", "Pušis", 2};        // one word off
  const auto r = lintLevels({{2, two}, {3, three}});
  EXPECT_TRUE(has(r, "k3.txt", recordLine(1), "toks pat klausimas jau yra k2.txt:" + std::to_string(recordLine(2))))
      << all(r);
  EXPECT_TRUE(has(r, "k3.txt", recordLine(4), "beveik toks pat klausimas (skiriasi")) << all(r);
  EXPECT_TRUE(has(r, "k3.txt", recordLine(7), "tie patys klausimo žodžiai kita tvarka")) << all(r);
  EXPECT_TRUE(has(r, "k3.txt", recordLine(8), "su tuo pačiu teisingu atsakymu")) << all(r);
  EXPECT_TRUE(has(r, "k3.txt", recordLine(10), "su tuo pačiu teisingu atsakymu")) << all(r);
  EXPECT_TRUE(has(r, "k3.txt", recordLine(9), "tie patys trys atsakymai kaip k2.txt:" + std::to_string(recordLine(2))))
      << all(r);
  // A question that differs in one word and has another right answer is a question of its own.
  EXPECT_FALSE(has(r, "k3.txt", recordLine(11), "beveik")) << all(r);
}

TEST(Lint, AQuestionThatAnswersItself) {
  const Q wasabi{"Kas yra japonų virtuvėje vartojamas vasabi?", "Sojų padažas", "Marinuotas imbieras",
                 "Japoniškų krienų pasta", 3};
  auto qs = fillers(4, 12);
  qs[2] = wasabi;
  auto r = lintLevels({{4, qs}});
  EXPECT_TRUE(has(r, "k4.txt", recordLine(2) + 4, "tik teisingas atsakymas kartoja klausimo žodį („japonisku“)")) << all(r);

  // A distractor with the same word, or another right answer, leaves nothing to give away.
  for (const Q& q : {Q{wasabi.text, "Japoniškas sojų padažas", wasabi.a2, wasabi.a3, 3},
                     Q{wasabi.text, wasabi.a1, wasabi.a2, "Krienų pasta", 3},
                     Q{"Kuri diena eina iš karto po Užgavėnių?", "Didysis ketvirtadienis", "Verbų sekmadienis",
                       "Pelenų trečiadienis", 3}}) {
    qs[2] = q;
    r = lintLevels({{4, qs}});
    EXPECT_FALSE(has(r, "k4.txt", recordLine(2) + 4, "kartoja")) << q.a1 << "\n" << all(r);
  }
  // The review's cases: endings differ, the stem gives it away.
  for (const Q& q : {Q{"Kuri diena eina iš karto po Užgavėnių?", "Didysis ketvirtadienis", "Verbų sekmadienis",
                       "Pelenų diena", 3},
                     Q{"Kokioje sporto šakoje pasaulio čempione tapo Diana Žiliūtė?", "Biatlone", "Dviračių sporte",
                       "Irklavime", 2}}) {
    qs[2] = q;
    r = lintLevels({{4, qs}});
    EXPECT_TRUE(has(r, "k4.txt", recordLine(2) + 4, "kartoja")) << q.text << "\n" << all(r);
  }
}

TEST(Lint, ACommentKeepsADeliberateEcho) {
  auto qs = fillers(4, 12);
  qs[2] = {"Kurioje nerijoje yra Kuršių marių pakrantė?", "Vyslos", "Helio", "Kuršių nerija", 3};
  std::string src = source(qs);
  const std::string record = "Klausimas: " + qs[2].text;
  auto lint = [](const std::string& text) {
    SourceFile f = ParseSource(text, "k4.txt");
    EXPECT_TRUE(f.problems.empty());
    return Lint({{4, "k4.txt", std::move(f.records)}}, {});
  };
  const std::size_t at = src.find(record);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(has(lint(src), "k4.txt", recordLine(2) + 4, "kartoja")) << all(lint(src));

  // Right above the record or inside it, the marker keeps the question.
  std::string above = src;
  above.insert(at, "# lint: kartoja tyčia – vietovės vardas\n");
  EXPECT_FALSE(has(lint(above), "k4.txt", recordLine(2) + 5, "kartoja")) << all(lint(above));
  std::string inside = src;
  inside.insert(src.find("\n", at) + 1, "# lint: kartoja tyčia\n");
  EXPECT_FALSE(has(lint(inside), "k4.txt", recordLine(2) + 5, "kartoja")) << all(lint(inside));
  // Behind a blank line it belongs to no record; another comment keeps nothing.
  struct Other {
    std::string comment;
    int shift;  // lines the comment adds before the record
  };
  for (const Other& o : {Other{"# lint: kartoja tyčia\n\n", 2}, Other{"# kartoja tyčia\n", 1}}) {
    std::string other = src;
    other.insert(at, o.comment);
    EXPECT_TRUE(has(lint(other), "k4.txt", recordLine(2) + 4 + o.shift, "kartoja")) << o.comment << all(lint(other));
  }
}

TEST(Lint, TheLinesTheGameChecksKeepFittingQuestions) {
  auto qs = fillers(2, 12);
  qs[5].text = sized("Kuris medis pažymėtas numeriu penki", 36);  // level 2 wants 40-49 there
  const auto r = lintLevels({{2, qs}});
  EXPECT_TRUE(has(r, "k2.txt", recordLine(5), "6-ojo klausimo ilgis (36 simb.) turi būti nuo 40 iki 49")) << all(r);
}

TEST(Lint, NormalisedText) {
  EXPECT_EQ(NormalisedText(core::cp("„Metai“ – K. Donelaitis")), "metai k donelaitis");
  EXPECT_EQ(NormalisedText(core::cp("ĄČĘĖĮŠŲŪŽ ąčęėįšųūž  Øresund!")), "aceeisuuz aceeisuuz oresund");
}

// The widths the linter measures are the widths the game draws: the same font file, opened
// by the game's own text renderer at the answer labels' size.
TEST(AnswerWidth, MatchesTheGamesTextRenderer) {
  testutil::TempDir fonts;
  std::filesystem::copy_file(KLAUSIMYNAS_ANSWER_FONT, fonts.file("MS Sans Serif.fon"));
  std::string why;
  const auto measure = TextWidth::Open(fonts.file("MS Sans Serif.fon"), kAnswerFontHeight, &why);
  ASSERT_TRUE(measure) << why;
  ui::detail::TextRenderer game({fonts.file("MS Sans Serif.fon")}, {});
  ui::Font font;  // the answer labels keep the default face and size
  ASSERT_EQ(font.height, kAnswerFontHeight);
  for (const char* text : {"Nemunas", "Žalgirio mūšis", "„Tautiška giesmė“", "–273,15 laipsnio", "1 000 000",
                           "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiii", "Mikalojus Konstantinas Čiurlionis",
                           "Ąžuolas, Ėglė ir Ūdra… (3 %)"}) {
    const std::string t = core::cp(text);
    EXPECT_EQ(measure->width(t), game.width(font, t)) << text;
  }
  EXPECT_EQ(measure->width(""), 0);
  EXPECT_FALSE(TextWidth::Open(fonts.file("nera.fon"), kAnswerFontHeight, &why));
  EXPECT_NE(why.find("nepavyko atverti"), std::string::npos) << why;
}

TEST(AnswerWidth, LintCommandRefusesAnAnswerWiderThanItsBox) {
  testutil::TempDir dir;
  for (int level = 1; level <= 7; ++level) {
    auto qs = fillers(level, 12, std::string(1, static_cast<char>('a' + level)));
    if (level == 4) qs[2].a3 = std::string(60, 'W');
    dir.write(SourceFileName(level), source(qs));
  }
  std::ostringstream out, err;
  const int code = RunCommand({"lint", dir.path()}, out, err);
  EXPECT_EQ(code, kExitRefused);
  EXPECT_NE(err.str().find(dir.file("k4.txt") + ":" + std::to_string(recordLine(2) + 3) + ": atsakymas per platus"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("k3.txt"), std::string::npos) << err.str();
  // The summary names every level.
  EXPECT_NE(out.str().find("\n7      12"), std::string::npos) << out.str();

  std::ostringstream out2, err2;
  EXPECT_EQ(RunCommand({"lint", dir.path(), "--sriftas", dir.file("nera.fon")}, out2, err2), kExitRefused);
  EXPECT_NE(err2.str().find("--sriftas"), std::string::npos) << err2.str();
}

// stats shows the figures and every number question even while the bank breaks a rule, and
// refuses only sources it cannot read.
TEST(Stats, FiguresOfABankThatFailsLint) {
  testutil::TempDir dir;
  for (int level = 1; level <= 7; ++level) {
    auto qs = fillers(level, 12, std::string(1, static_cast<char>('a' + level)));
    if (level == 4) qs = spacingLevel();
    dir.write(SourceFileName(level), source(qs));
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand({"lint", dir.path()}, out, err), kExitRefused);
  std::ostringstream out2, err2;
  EXPECT_EQ(RunCommand({"stats", dir.path()}, out2, err2), kExitOk) << err2.str();
  const std::string s = out2.str();
  EXPECT_NE(s.find("\n4      30        "), std::string::npos) << s;
  EXPECT_NE(s.find("2/4/6 (17/33/50 %)"), std::string::npos) << s;
  EXPECT_NE(s.find("k4:" + std::to_string(recordLine(12)) + ": "), std::string::npos) << s;
  EXPECT_NE(s.find("kraštinis artimos poros"), std::string::npos) << s;
  EXPECT_NE(s.find("Iš viso: 102 klausimų"), std::string::npos) << s;

  dir.write("k2.txt", "Klausimas: Be atsakymų?\n");
  std::ostringstream out3, err3;
  EXPECT_EQ(RunCommand({"stats", dir.path()}, out3, err3), kExitRefused);
  EXPECT_NE(err3.str().find("k2.txt:1"), std::string::npos) << err3.str();
}
