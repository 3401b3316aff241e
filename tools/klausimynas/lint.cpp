#include "lint.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/cp1257.h"
#include "core/question.h"

namespace klausimynas {

namespace {

// Code page 1257 bytes of the punctuation the rules look at.
constexpr unsigned char kLowQuote = 0x84;     // „ opens a Lithuanian quotation
constexpr unsigned char kHighQuote = 0x93;    // “ closes it
constexpr unsigned char kEnglishClose = 0x94; // ” (English pairs, never Lithuanian)
constexpr unsigned char kEnDash = 0x96;       // –
constexpr unsigned char kEmDash = 0x97;       // —

// The base letter of every letter of code page 1257 from 0xC0 on (capitals at 0xC0..0xDF,
// small letters 0x20 above them); '_' marks the two signs that are not letters (× and ˙).
constexpr std::string_view kBaseLetters = "aiacaaeecezegkilsnnoooo_ulsuuzzs";

std::string percent(int part, int whole) {
  if (whole <= 0) return "0 %";
  return std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + " %";
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Typography of one text: straight and English quotes, unpaired Lithuanian quotes, hyphens
// standing for a dash, a minus or a range. Messages are UTF-8.
std::vector<std::string> typographyFaults(std::string_view t) {
  std::vector<std::string> out;
  const auto at = [&](std::size_t i) -> unsigned char { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; };
  if (t.find('"') != std::string_view::npos) out.push_back("tiesios kabutės \"; lietuviškai rašoma „…“");
  if (t.find(static_cast<char>(kEnglishClose)) != std::string_view::npos)
    out.push_back("angliška kabutė ”; lietuviškai rašoma „…“");
  // „ and “ alternate, starting with „.
  bool open = false, unpaired = false;
  for (unsigned char c : t) {
    if (c == kLowQuote) {
      unpaired = unpaired || open;
      open = true;
    } else if (c == kHighQuote) {
      unpaired = unpaired || !open;
      open = false;
    }
  }
  if (unpaired || open) out.push_back("nesuporuotos kabutės: kiekviena „ uždaroma “");
  if (t.find(static_cast<char>(kEmDash)) != std::string_view::npos)
    out.push_back("ilgasis brūkšnys —; lietuviškai rašomas vidutinis brūkšnys –");
  bool dash = false, minus = false, range = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '-') continue;
    const unsigned char before = i > 0 ? at(i - 1) : ' ';
    const unsigned char after = at(i + 1);
    const bool spaceBefore = before == ' ' || before == '(';
    if (spaceBefore && (after == ' ' || after == 0)) dash = true;
    else if (spaceBefore && isDigit(after)) minus = true;
    else if (isDigit(before) && isDigit(after)) range = true;
  }
  if (dash) out.push_back("brūkšnelis - vietoj brūkšnio; rašykite – (tarp tarpų)");
  if (minus) out.push_back("brūkšnelis - vietoj minuso; rašykite –5");
  if (range) out.push_back("brūkšnelis tarp skaičių; intervalas rašomas – (1914–1918)");
  return out;
}

std::vector<std::string> words(const std::string& normalised) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < normalised.size()) {
    const std::size_t j = normalised.find(' ', i);
    const std::size_t end = j == std::string::npos ? normalised.size() : j;
    if (end > i) w.push_back(normalised.substr(i, end - i));
    i = end + 1;
  }
  return w;
}

// Edit distance, stopping early (returning limit + 1) once it must exceed `limit`.
int boundedDistance(const std::string& a, const std::string& b, int limit) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  if (std::abs(n - m) > limit) return limit + 1;
  std::vector<int> prev(static_cast<std::size_t>(m + 1)), cur(static_cast<std::size_t>(m + 1));
  for (int j = 0; j <= m; ++j) prev[static_cast<std::size_t>(j)] = j;
  for (int i = 1; i <= n; ++i) {
    cur[0] = i;
    int rowMin = cur[0];
    for (int j = 1; j <= m; ++j) {
      const auto J = static_cast<std::size_t>(j);
      const int sub = prev[J - 1] + (a[static_cast<std::size_t>(i - 1)] == b[J - 1] ? 0 : 1);
      cur[J] = std::min({sub, prev[J] + 1, cur[J - 1] + 1});
      rowMin = std::min(rowMin, cur[J]);
    }
    if (rowMin > limit) return limit + 1;
    std::swap(prev, cur);
  }
  return prev[static_cast<std::size_t>(m)];
}

// Is one text the other with a single word added ("Kuri upė yra ilgiausia?"), or, in a
// question of five words or more, with one word changed ("Kur yra / veikia Velnių muziejus?")?
bool oneWordApart(const std::string& a, const std::string& b) {
  auto wa = words(a), wb = words(b);
  if (wa.size() < wb.size()) std::swap(wa, wb);
  std::size_t i = 0;
  while (i < wb.size() && wa[i] == wb[i]) ++i;
  const auto from = [](const std::vector<std::string>& w, std::size_t k) {
    return w.cbegin() + static_cast<std::ptrdiff_t>(k);
  };
  if (wa.size() == wb.size() + 1) return wb.size() >= 3 && std::equal(from(wb, i), wb.cend(), from(wa, i + 1));
  if (wa.size() == wb.size())
    return wb.size() >= 5 && i < wb.size() && std::equal(from(wb, i + 1), wb.cend(), from(wa, i + 1));
  return false;
}

// Does the right answer repeat a word of the question that neither wrong answer repeats?
// Words of five letters or more count, compared by their first letters so that endings do
// not matter ("varlė" and "Varliagyviams").
std::optional<std::string> echoedWord(const core::Question& q) {
  const auto qw = words(NormalisedText(q.text));
  auto echoes = [&](const std::string& answer) -> std::optional<std::string> {
    for (const auto& a : words(NormalisedText(answer))) {
      if (a.size() < 5) continue;
      for (const auto& w : qw) {
        if (w.size() < 5) continue;
        const std::size_t stem = std::min<std::size_t>({a.size() - 1, w.size() - 1, 6});
        if (a.compare(0, stem, w, 0, stem) == 0) return a;
      }
    }
    return std::nullopt;
  };
  const auto right = echoes(q.answers[q.correct - 1]);
  if (!right) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (i != q.correct - 1 && echoes(q.answers[i])) return std::nullopt;
  }
  return right;
}

// Lengths (in code page 1257 characters) a question may have to stand at the line the game
// checks: `which` 0 is the first stored character (start-up check), 1 the second (level check).
std::string lengthsThatFit(int level, int which) {
  std::vector<int> fit;
  for (int len = 1; len <= core::kMaxTextLength; ++len) {
    const char want = which == 0 ? core::StartupCheckChar(level) : core::LevelCheckChar(level);
    if (core::StoredQuestionLengthField(len)[static_cast<std::size_t>(which)] == want) fit.push_back(len);
  }
  if (fit.empty()) return "?";
  if (which == 0) return "būti nuo " + std::to_string(fit.front()) + " iki " + std::to_string(fit.back()) + " simbolių";
  return "baigtis skaitmeniu " + std::to_string(fit.front() % 10) + " (pvz., " + std::to_string(fit.front() + 30) +
         " ar " + std::to_string(fit.front() + 40) + " simbolių)";
}

struct Seen {
  const LintLevel* level;
  const Record* record;
};

std::string where(const Seen& s) { return s.level->path + ":" + std::to_string(s.record->line); }

bool deliberateEcho(const Record& rec) {
  for (const auto& c : rec.comments) {
    if (std::string_view(c).substr(0, kDeliberateEchoMarker.size()) == kDeliberateEchoMarker) return true;
  }
  return false;
}

}  // namespace

Spacing NumberSpacing(const std::array<double, 3>& values, int right) {
  std::array<double, 3> v = values;
  std::sort(v.begin(), v.end());
  const bool log = v[0] > 0 && v[2] >= kLogScaleRatio * v[0];
  const auto at = [&](double x) { return log ? std::log(x) : x; };
  const double low = at(v[1]) - at(v[0]), high = at(v[2]) - at(v[1]);
  if (std::max(low, high) < kUnevenGapRatio * std::min(low, high)) return Spacing::kEven;
  const double r = values[static_cast<std::size_t>(right)];
  if (r == v[1]) return Spacing::kMiddle;
  // The close pair is the lower two when the lower gap is the smaller one.
  const bool closeBelow = low < high;
  const bool rightIsLowest = r == v[0];
  return rightIsLowest == closeBelow ? Spacing::kCloseOuter : Spacing::kIsolated;
}

std::string NormalisedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (unsigned char c : text) {
    char base = 0;
    if ((c >= 'a' && c <= 'z') || isDigit(c)) base = static_cast<char>(c);
    else if (c >= 'A' && c <= 'Z') base = static_cast<char>(c + 32);
    else if (c >= 0xC0) base = kBaseLetters[(c - 0xC0) % 0x20];
    else if (c == 0xA8 || c == 0xB8) base = 'o';  // Ø ø
    else if (c == 0xAA || c == 0xBA) base = 'r';  // Ŗ ŗ
    else if (c == 0xAF || c == 0xBF) base = 'a';  // Æ æ
    if (base == 0 || base == '_') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += base;
  }
  return out;
}

std::optional<double> NumberValue(std::string_view t) {
  std::size_t i = 0;
  const auto at = [&](std::size_t k) -> unsigned char { return k < t.size() ? static_cast<unsigned char>(t[k]) : 0; };
  bool negative = false;
  if (at(0) == kEnDash || at(0) == '-') {
    negative = true;
    ++i;
  }
  if (!isDigit(at(i))) return std::nullopt;
  std::string digits;
  while (isDigit(at(i))) digits += t[i++];
  // Thousands in groups of three after a space: "10 000".
  while (at(i) == ' ' && isDigit(at(i + 1)) && isDigit(at(i + 2)) && isDigit(at(i + 3)) && !isDigit(at(i + 4))) {
    digits.append(t.substr(i + 1, 3));
    i += 4;
  }
  double value = std::stod(digits);
  if (at(i) == ',' && isDigit(at(i + 1))) {
    std::string frac = "0.";
    ++i;
    while (isDigit(at(i))) frac += t[i++];
    value += std::stod(frac);
  } else if (at(i) == '/' && isDigit(at(i + 1))) {
    std::string den;
    ++i;
    while (isDigit(at(i))) den += t[i++];
    const double d = std::stod(den);
    if (d == 0) return std::nullopt;
    value /= d;
  }
  // What follows is a unit or a word ("km", "laipsnių"), not more of the number.
  if (i < t.size() && at(i) != ' ' && at(i) != kEnDash && at(i) != '%' && at(i) != 0xB0) return std::nullopt;
  const std::string rest = NormalisedText(t.substr(i));
  if (rest.find("pr kr") != std::string::npos) negative = !negative;
  // "4,6 mlrd." beside "460 mln.": the words for thousands, millions and billions scale.
  static const std::pair<const char*, double> kScales[] = {{"tukst", 1e3}, {"mln", 1e6}, {"mlrd", 1e9}};
  for (const auto& [word, scale] : kScales) {
    const std::string_view w(word);
    if (rest.compare(0, w.size(), w) == 0 && (rest.size() == w.size() || rest[w.size()] == ' ')) value *= scale;
  }
  return negative ? -value : value;
}

LintReport Lint(const std::vector<LintLevel>& levels, const TextMeasure& measure, const LintLimits& limits) {
  LintReport report;
  auto problem = [&](const std::string& file, int line, std::string message) {
    report.problems.push_back({file, line, std::move(message)});
  };

  for (const auto& lvl : levels) {
    LevelSummary sum;
    sum.level = lvl.level;
    sum.questions = static_cast<int>(lvl.records.size());
    int run = 0, runValue = 0, runStart = 0;
    std::vector<int> numberLines[3];
    std::vector<int> spacingLines[3];
    for (const auto& rec : lvl.records) {
      const core::Question& q = rec.q;
      for (int f = kQuestionField; f <= kAnswer3Field; ++f) {
        const std::string& text = f == kQuestionField ? q.text : q.answers[f - kAnswer1Field];
        for (auto& why : typographyFaults(text)) problem(lvl.path, rec.fieldLines[f], std::move(why));
      }
      if (q.text.empty() || q.text.back() != '?')
        problem(lvl.path, rec.fieldLines[kQuestionField], "klausimas nesibaigia klaustuku „?“");
      if (measure) {
        for (int a = 0; a < 3; ++a) {
          const int w = measure(q.answers[a]);
          sum.widestAnswer = std::max(sum.widestAnswer, w);
          if (w > limits.answerWidth)
            problem(lvl.path, rec.fieldLines[kAnswer1Field + a],
                    "atsakymas per platus: " + std::to_string(w) + " px, telpa " + std::to_string(limits.answerWidth) +
                        " px; sutrumpinkite");
        }
      }
      if (auto word = echoedWord(q); word && !deliberateEcho(rec))
        problem(lvl.path, rec.fieldLines[kCorrectField],
                "tik teisingas atsakymas kartoja klausimo žodį („" + *word +
                    "“), todėl klausimas atsako pats į save; pakeiskite atsakymą ar klaidinantį atsakymą (jei tyčia, "
                    "virš klausimo parašykite „# " + std::string(kDeliberateEchoMarker) + " – kodėl“)");

      // Position balance and runs.
      ++sum.positions[static_cast<std::size_t>(q.correct - 1)];
      if (q.correct == runValue) {
        ++run;
      } else {
        run = 1;
        runValue = q.correct;
        runStart = rec.line;
      }
      sum.longestRun = std::max(sum.longestRun, run);
      if (run == limits.maxPositionRun + 1)
        problem(lvl.path, rec.fieldLines[kCorrectField],
                "teisingas " + std::to_string(q.correct) + "-asis atsakymas daugiau kaip " +
                    std::to_string(limits.maxPositionRun) + " kartus iš eilės (nuo " + std::to_string(runStart) +
                    " eilutės)");

      // Where the right number lies among the three.
      std::array<double, 3> v{};
      bool numbers = true;
      // "Apie 34 m/s", "Apie 340 m/s": a shared "about" before all three is no part of the values.
      constexpr std::string_view kAbout = "Apie ";
      bool about = true;
      for (const auto& a : q.answers) about = about && std::string_view(a).substr(0, kAbout.size()) == kAbout;
      for (int a = 0; a < 3 && numbers; ++a) {
        const auto n = NumberValue(std::string_view(q.answers[a]).substr(about ? kAbout.size() : 0));
        numbers = n.has_value();
        if (n) v[static_cast<std::size_t>(a)] = *n;
      }
      if (numbers && v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) {
        const double right = v[static_cast<std::size_t>(q.correct - 1)];
        int below = 0;
        for (double x : v) below += x < right ? 1 : 0;
        ++sum.numbers[static_cast<std::size_t>(below)];
        numberLines[below].push_back(rec.line);
        const Spacing sp = NumberSpacing(v, q.correct - 1);
        if (sp == Spacing::kEven) ++sum.evenNumbers;
        else ++sum.spacing[static_cast<std::size_t>(static_cast<int>(sp) - 1)];
        if (sp != Spacing::kEven) spacingLines[static_cast<int>(sp) - 1].push_back(rec.line);
        report.numberQuestions.push_back({lvl.level, rec.line, v, q.correct - 1, sp});
      }
    }

    // The game checks the question at the 6th line of every bank and at the 11th of levels
    // 2..7. When the source's question there does not fit, encode moves another question in,
    // and every question between them gets another number in the players' used-question
    // memory; so the file keeps fitting questions there and a question's place in the file
    // is its number.
    {
      const auto& qs = lvl.records;
      const int places[2] = {core::kStartupCheckLine, core::kLevelCheckLine};
      for (int which = 0; which < (lvl.level >= 2 ? 2 : 1); ++which) {
        const auto place = static_cast<std::size_t>(places[which]);
        if (place >= qs.size()) continue;
        const std::string digits = std::to_string(100 + qs[place].q.text.size()).substr(1);
        const char want = which == 0 ? core::StartupCheckChar(lvl.level) : core::LevelCheckChar(lvl.level);
        if (core::EncodeQuestionLine(digits)[static_cast<std::size_t>(which)] == want) continue;
        problem(lvl.path, qs[place].fieldLines[kQuestionField],
                std::to_string(place + 1) + "-ojo klausimo ilgis (" + std::to_string(qs[place].q.text.size()) +
                    " simb.) turi " + lengthsThatFit(lvl.level, which) +
                    ": šią vietą tikrina žaidimas, ir kitaip encode čia perkeltų kitą klausimą, o vėlesnių klausimų "
                    "numeriai pasislinktų");
      }
    }

    const int n = sum.questions;
    if (n > 0) {
      for (int p = 0; p < 3; ++p) {
        const double share = static_cast<double>(sum.positions[static_cast<std::size_t>(p)]) / n;
        if (share > limits.maxPositionShare || share < limits.minPositionShare)
          problem(lvl.path, 0,
                  "teisingas " + std::to_string(p + 1) + "-asis atsakymas " +
                      std::to_string(sum.positions[static_cast<std::size_t>(p)]) + " klausimų iš " + std::to_string(n) +
                      " (" + percent(sum.positions[static_cast<std::size_t>(p)], n) + "); turi būti nuo " +
                      percent(static_cast<int>(std::lround(limits.minPositionShare * 100)), 100) + " iki " +
                      percent(static_cast<int>(std::lround(limits.maxPositionShare * 100)), 100));
      }
    }
    const int numberCount = sum.numbers[0] + sum.numbers[1] + sum.numbers[2];
    if (numberCount >= limits.minNumberQuestions) {
      static const char* const kWhich[3] = {"mažiausias", "vidurinis", "didžiausias"};
      for (int k = 0; k < 3; ++k) {
        const int c = sum.numbers[static_cast<std::size_t>(k)];
        if (static_cast<double>(c) / numberCount <= limits.maxNumberShare) continue;
        std::string lines;
        for (int l : numberLines[k]) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
        problem(lvl.path, 0,
                std::string("klausimuose su trimis skaičiais teisingas ") + kWhich[k] + " skaičius " + std::to_string(c) +
                    " kartų iš " + std::to_string(numberCount) + " (" + percent(c, numberCount) + "; leidžiama iki " +
                    percent(static_cast<int>(std::lround(limits.maxNumberShare * 100)), 100) + "), eilutės " + lines);
      }
    }
    const int uneven = sum.spacing[0] + sum.spacing[1] + sum.spacing[2];
    if (uneven >= limits.minSpacingQuestions) {
      static const char* const kWhich[3] = {"atskirasis skaičius", "vidurinis skaičius",
                                            "kraštinis artimos poros skaičius"};
      for (int k = 0; k < 3; ++k) {
        const int c = sum.spacing[static_cast<std::size_t>(k)];
        const double share = static_cast<double>(c) / uneven;
        if (share >= limits.minSpacingShare && share <= limits.maxSpacingShare) continue;
        std::string lines;
        for (int l : spacingLines[k]) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
        problem(lvl.path, 0,
                std::string("netolygiai išdėstytų trijų skaičių klausimuose teisingas ") + kWhich[k] + " " +
                    std::to_string(c) + " kartų iš " + std::to_string(uneven) + " (" + percent(c, uneven) +
                    "; turi būti nuo " + percent(static_cast<int>(std::lround(limits.minSpacingShare * 100)), 100) +
                    " iki " + percent(static_cast<int>(std::lround(limits.maxSpacingShare * 100)), 100) + ")" +
                    (share > limits.maxSpacingShare ? ", eilutės " + lines : std::string()));
      }
    }
    report.levels.push_back(sum);
  }

  // The same question or the same three answers twice, in one level or in two.
  std::map<std::string, Seen> exact, normal, wordBag, answerSet;
  std::vector<std::pair<Seen, std::string>> byRightAnswer;  // normalised right answer, for near wording
  std::map<std::string, std::vector<std::size_t>> sameRight;
  for (const auto& lvl : levels) {
    for (const auto& rec : lvl.records) {
      const Seen me{&lvl, &rec};
      const std::string norm = NormalisedText(rec.q.text);
      auto bag = words(norm);
      std::sort(bag.begin(), bag.end());
      std::string bagKey;
      for (const auto& w : bag) bagKey += w + ' ';
      std::array<std::string, 3> answers;
      for (int a = 0; a < 3; ++a) answers[static_cast<std::size_t>(a)] = NormalisedText(rec.q.answers[a]);
      std::sort(answers.begin(), answers.end());
      const std::string setKey = answers[0] + '\n' + answers[1] + '\n' + answers[2];

      if (auto [it, fresh] = exact.emplace(rec.q.text, me); !fresh) {
        problem(lvl.path, rec.line, "toks pat klausimas jau yra " + where(it->second));
      } else if (auto [it2, fresh2] = normal.emplace(norm, me); !fresh2) {
        problem(lvl.path, rec.line,
                "beveik toks pat klausimas (skiriasi tik raidžių dydis, diakritikai ar skyryba) jau yra " +
                    where(it2->second));
      } else if (auto [it3, fresh3] = wordBag.emplace(bagKey, me); !fresh3) {
        problem(lvl.path, rec.line, "tie patys klausimo žodžiai kita tvarka jau yra " + where(it3->second));
      } else {
        // Reworded a little, with the same right answer: the same question again.
        const std::string right = NormalisedText(rec.q.answers[rec.q.correct - 1]);
        auto& others = sameRight[right];
        for (std::size_t o : others) {
          const auto& [prev, prevNorm] = byRightAnswer[o];
          if (boundedDistance(norm, prevNorm, 2) <= 2 || oneWordApart(norm, prevNorm)) {
            problem(lvl.path, rec.line,
                    "beveik toks pat klausimas su tuo pačiu teisingu atsakymu jau yra " + where(prev));
            break;
          }
        }
        others.push_back(byRightAnswer.size());
        byRightAnswer.emplace_back(me, norm);
      }
      if (auto [it, fresh] = answerSet.emplace(setKey, me); !fresh)
        problem(lvl.path, rec.line, "tie patys trys atsakymai kaip " + where(it->second));
    }
  }
  std::stable_sort(report.problems.begin(), report.problems.end(), [](const Problem& a, const Problem& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return report;
}

}  // namespace klausimynas
