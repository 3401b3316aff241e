/*
 * Arranges a level's questions so that the bank passes the game's two single-character checks,
 * encodes them, and reads or checks a stored bank. BankOrder decides the positions first, because
 * EncodeBank builds every line for the position it will have. In the other direction DecodeBank
 * collects the readable questions and a capped list of problems, and CheckBank adds the game's own
 * checks in front of that list. Questions hold text in the game's code page, while messages are
 * UTF-8.
 */
#include "banks.h"

#include <cstdio>
#include <map>

#include "core/cp1257.h"

namespace klausimynas {

namespace {

constexpr std::size_t kMaxProblemsPerFile = 20;

// The length is taken modulo 100 and stored as two characters, tens then units: a question of 134
// characters is stored as 34. The two checks below each look at one of these characters.
std::string storedLength(const core::Question& q) {
  return core::StoredQuestionLengthField(static_cast<int>(q.text.size() % 100));
}

bool fitsStartup(const core::Question& q, int level) { return storedLength(q)[0] == core::StartupCheckChar(level); }
bool fitsLevel(const core::Question& q, int level) { return storedLength(q)[1] == core::LevelCheckChar(level); }

// The decoded digit whose stored form is `stored`.
int digitFor(char stored) {
  // Encodes each digit and compares, so this needs no decoding table of its own. The result is
  // used only to word messages; -1 means that no digit matches.
  for (int d = 0; d <= 9; ++d) {
    if (core::EncodeQuestionLine(std::string(1, static_cast<char>('0' + d)))[0] == stored) return d;
  }
  return -1;
}

std::string showByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  // A space is left out of the quoted range and shown as 0x20, since it would be hard to see
  // between quotes. The unsigned copy keeps bytes from 0x80 up from turning negative.
  if (b >= 0x21 && b < 0x7F) return std::string("„") + c + "“";
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

std::optional<std::vector<int>> BankOrder(const std::vector<core::Question>& questions, int level,
                                          std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<std::vector<int>> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (level < 1 || level > 7) return fail("lygis turi būti nuo 1 iki 7");
  const int n = static_cast<int>(questions.size());
  const int minimum = core::LevelMinLines(level);
  if (n < minimum)
    return fail("per mažai klausimų: " + std::to_string(n) + ", " + std::to_string(level) + " lygiui reikia bent " +
                std::to_string(minimum));
  if (n > core::kMaxBankLines)
    return fail("per daug klausimų: " + std::to_string(n) + ", viename lygyje gali būti daugiausia " +
                std::to_string(core::kMaxBankLines));

  const int at5 = core::kStartupCheckLine;
  const int at10 = core::kLevelCheckLine;
  // Candidates in preference order: the question already in place first, then source order.
  auto candidates = [&](int place, auto fits) {
    std::vector<int> c;
    if (place < n && fits(questions[static_cast<std::size_t>(place)])) c.push_back(place);
    for (int i = 0; i < n; ++i) {
      // place was already tried above, so skipping it keeps a question from being listed twice.
      if (i != place && fits(questions[static_cast<std::size_t>(i)])) c.push_back(i);
    }
    return c;
  };
  const auto for5 = candidates(at5, [&](const core::Question& q) { return fitsStartup(q, level); });
  if (for5.empty()) {
    const int d = digitFor(core::StartupCheckChar(level));
    return fail("nė vienas klausimas netinka " + std::to_string(at5 + 1) + "-ai banko eilutei: reikia bent vieno klausimo, kurio ilgis nuo " +
                std::to_string(d * 10) + " iki " + std::to_string(d * 10 + 9) + " simbolių");
  }
  int a = for5.front();
  int b = -1;
  // Level 1 has no level check, so b stays -1 and only one question is moved.
  if (level >= 2) {
    const auto for10 = candidates(at10, [&](const core::Question& q) { return fitsLevel(q, level); });
    bool found = false;
    // One question cannot fill both places, so pairs are tried, with the start-up candidate's
    // preference counting first. If for5 is {5, 8} and for10 is {5}, question 5 finds no partner
    // and the result is a = 8, b = 5.
    for (int ca : for5) {
      for (int cb : for10) {
        if (cb != ca) {
          a = ca;
          b = cb;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    // Reached when nothing fits the level check, and also when the same single question is the
    // only one to fit both.
    if (!found) {
      const int d = digitFor(core::LevelCheckChar(level));
      const int d5 = digitFor(core::StartupCheckChar(level));
      return fail("nė vienas klausimas netinka " + std::to_string(at10 + 1) +
                  "-ai banko eilutei: reikia klausimo, kurio ilgis baigiasi skaitmeniu " + std::to_string(d) + " (pvz., " +
                  std::to_string(30 + d) + " ar " + std::to_string(40 + d) + " simbolių), ir kito, kurio ilgis nuo " +
                  std::to_string(d5 * 10) + " iki " + std::to_string(d5 * 10 + 9));
    }
  }
  std::vector<int> order;
  order.reserve(questions.size());
  for (int i = 0; i < n; ++i) {
    if (i != a && i != b) order.push_back(i);
  }
  // The lower place must be filled first; the other way round, this insert would push b one line
  // down. With 12 questions, a = 7 and b = 3 the order becomes 0 1 2 4 5 7 6 8 9 10 3 11.
  order.insert(order.begin() + at5, a);
  if (b >= 0) order.insert(order.begin() + at10, b);
  return order;
}

std::optional<core::LineList> EncodeBank(const std::vector<core::Question>& questions, int level, std::string* why) {
  const auto order = BankOrder(questions, level, why);
  if (!order) return std::nullopt;
  core::LineList bank;
  for (std::size_t i = 0; i < order->size(); ++i) {
    const auto& q = questions[static_cast<std::size_t>((*order)[i])];
    try {
      // i is the position in the bank, not in the source, so moving a question means encoding it
      // again.
      bank.append(core::EncodeQuestionLine(core::BuildDecodedLine(q, static_cast<int>(i))));
    } catch (const std::invalid_argument& e) {
      if (why) *why = "klausimas " + core::toUtf8(q.text) + ": " + core::toUtf8(e.what());
      return std::nullopt;
    }
  }
  return bank;
}

DecodedBank DecodeBank(const core::LineList& bank, const std::string& fileName) {
  DecodedBank out;
  std::size_t faults = 0;
  auto fault = [&](int line, std::string message) {
    if (++faults <= kMaxProblemsPerFile) out.problems.push_back({fileName, line, std::move(message)});
  };
  std::map<std::string, int> seen;
  for (int i = 0; i < bank.count(); ++i) {
    core::Question q;
    try {
      q = core::ReadDecodedLine(core::DecodeQuestionLine(bank.get(i)), i);
    } catch (const std::invalid_argument& e) {
      fault(i + 1, core::toUtf8(e.what()));
      continue;
    }
    // What the sources refuse is refused here too, so a bank read back always makes sources
    // that encode again.
    if (auto why = QuestionFault(q)) {
      fault(i + 1, *why);
      continue;
    }
    // emplace keeps the first line number, so a third copy is also reported against the first.
    // Lines refused above never get here and do not count as an earlier copy.
    const auto [it, inserted] = seen.emplace(core::QuestionTextKey(q.text), i + 1);
    if (!inserted) {
      fault(i + 1, "klausimas kartojasi (jau yra " + std::to_string(it->second) + " eilutėje)");
      continue;
    }
    out.questions.push_back(std::move(q));
  }
  if (faults > kMaxProblemsPerFile)
    out.problems.push_back({fileName, 0, "ir dar " + std::to_string(faults - kMaxProblemsPerFile) + " sugadintų eilučių"});
  return out;
}

std::vector<Problem> CheckBank(const core::LineList& bank, int level, const std::string& fileName) {
  std::vector<Problem> problems;
  const int n = bank.count();
  if (n < core::kStartupMinLines) {
    problems.push_back({fileName, 0, "per mažai eilučių: " + std::to_string(n) + ", žaidimas paleidžiamas tik su bent " +
                                         std::to_string(core::kStartupMinLines)});
  } else {
    const std::string line = bank.get(core::kStartupCheckLine);
    const char want = core::StartupCheckChar(level);
    if (line.empty() || line[0] != want)
      problems.push_back({fileName, core::kStartupCheckLine + 1,
                          "pirmasis simbolis turi būti " + showByte(want) + ", o yra " +
                              (line.empty() ? std::string("tuščia eilutė") : showByte(line[0])) +
                              " (žaidimas tikrina paleidžiamas)"});
  }
  // The core's verdict decides; the tests inside only look for a reason to show. If neither finds
  // one, the size comparison at the end adds a general message, so a refused bank never comes back
  // without a problem.
  if (level >= 2 && level <= 7 && !core::CheckLevelBank(bank, level)) {
    const std::size_t before = problems.size();
    const int minimum = core::LevelMinLines(level);
    if (n < minimum)
      problems.push_back({fileName, 0, "per mažai eilučių " + std::to_string(level) + " lygiui: " + std::to_string(n) +
                                           ", reikia bent " + std::to_string(minimum)});
    const std::string line = bank.get(core::kLevelCheckLine);
    const char want = core::LevelCheckChar(level);
    if (line.size() < 2 || line[1] != want)
      problems.push_back({fileName, core::kLevelCheckLine + 1,
                          "antrasis simbolis turi būti " + showByte(want) + ", o yra " +
                              (line.size() < 2 ? std::string("per trumpa eilutė") : showByte(line[1])) +
                              " (žaidimas tikrina pereinant į lygį)"});
    if (problems.size() == before) problems.push_back({fileName, 0, "žaidimas šio lygio failo nepriimtų"});
  }
  // The strict reading runs whatever the checks above found, so one call reports both kinds of
  // problem.
  auto decoded = DecodeBank(bank, fileName);
  problems.insert(problems.end(), decoded.problems.begin(), decoded.problems.end());
  return problems;
}

}  // namespace klausimynas
