#include "source_format.h"

#include <map>

#include "core/cp1257.h"
#include "text_util.h"

namespace klausimynas {

namespace {

constexpr const char* kFieldNames[kFieldCount] = {"Klausimas", "1", "2", "3", "Teisingas"};

std::optional<Field> fieldOf(std::string_view key) {
  const std::string k = AsciiLower(key);
  for (int f = 0; f < kFieldCount; ++f) {
    if (k == AsciiLower(kFieldNames[f])) return static_cast<Field>(f);
  }
  return std::nullopt;
}

std::string quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

struct OpenRecord {
  int line = 0;
  std::array<int, kFieldCount> fieldLines{};
  std::array<std::string, kFieldCount> values;
  std::vector<std::string> comments;
  bool faulty = false;
};

}  // namespace

std::string FormatProblem(const Problem& p) {
  std::string s = p.file;
  if (p.line > 0) s += ":" + std::to_string(p.line);
  return s + ": " + p.message;
}

std::optional<std::string> ToBankText(std::string_view utf8, std::string* reason) {
  std::size_t bad = 0;
  auto text = core::fromUtf8(utf8, &bad);
  if (text) return text;
  if (reason) {
    const std::size_t len = Utf8SequenceLength(utf8, bad);
    if (len == 0) {
      *reason = "netinkamas UTF-8 baitas (" + std::to_string(bad + 1) + "-as baitas)";
    } else {
      *reason = "simbolio " + quoted(utf8.substr(bad, len)) +
                " negalima užrašyti kodų lentele 1257 (Windows Baltic)";
    }
  }
  return std::nullopt;
}

std::optional<std::string> QuestionFault(const core::Question& q) {
  auto edgeSpace = [](const std::string& s) {
    return !s.empty() && (s.front() == ' ' || s.back() == ' ');
  };
  try {
    core::BuildDecodedLine(q, 0);
  } catch (const std::invalid_argument& e) {
    return core::toUtf8(e.what());
  }
  if (edgeSpace(q.text)) return std::string("tarpas klausimo pradžioje ar gale");
  for (const auto& a : q.answers) {
    if (edgeSpace(a)) return std::string("tarpas atsakymo pradžioje ar gale");
  }
  return std::nullopt;
}

SourceFile ParseSource(std::string_view text, const std::string& fileName) {
  SourceFile out;
  std::map<std::string, int> seen;  // question key -> line of its record
  auto problem = [&](int line, std::string message) {
    out.problems.push_back({fileName, line, std::move(message)});
  };

  auto finish = [&](OpenRecord& r) {
    if (r.line == 0) return;
    for (int f = 0; f < kFieldCount; ++f) {
      if (r.fieldLines[f] == 0) {
        problem(r.line, "įraše trūksta lauko " + quoted(std::string(kFieldNames[f]) + ":"));
        r.faulty = true;
      }
    }
    if (r.faulty) {
      r = OpenRecord{};
      return;
    }
    Record rec;
    rec.line = r.line;
    rec.fieldLines = r.fieldLines;
    rec.comments = std::move(r.comments);
    const std::string& c = r.values[kCorrectField];
    const bool correctOk = c.size() == 1 && c[0] >= '1' && c[0] <= '3';
    if (correctOk) {
      rec.q.correct = c[0] - '0';
    } else {
      problem(r.fieldLines[kCorrectField], "teisingo atsakymo numeris turi būti 1, 2 arba 3, o ne " + quoted(c));
    }
    bool ok = true;
    for (int f = kQuestionField; f <= kAnswer3Field; ++f) {
      std::string reason;
      auto converted = ToBankText(r.values[f], &reason);
      if (!converted) {
        problem(r.fieldLines[f], reason);
        ok = false;
        continue;
      }
      if (f == kQuestionField) {
        rec.q.text = std::move(*converted);
      } else {
        rec.q.answers[f - kAnswer1Field] = std::move(*converted);
      }
    }
    if (ok) {
      // With a bad number the texts are still checked (as if it were 1), so that one run
      // names every fault of the record.
      if (auto fault = QuestionFault(rec.q)) {
        problem(rec.line, *fault);
        ok = false;
      }
    }
    ok = ok && correctOk;
    if (ok) {
      const auto [it, inserted] = seen.emplace(core::QuestionTextKey(rec.q.text), rec.line);
      if (!inserted) {
        problem(rec.line, "klausimas kartojasi (jau yra " + std::to_string(it->second) + " eilutėje)");
        ok = false;
      }
    }
    if (ok) out.records.push_back(std::move(rec));
    r = OpenRecord{};
  };

  std::string_view rest = StripBom(text);
  OpenRecord current;
  std::vector<std::string> comments;  // read since the last blank line, before a record opened
  int lineNo = 0;
  while (!rest.empty()) {
    ++lineNo;
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view t = Trim(line);
    if (t.empty()) {
      finish(current);
      comments.clear();
      continue;
    }
    if (t.front() == '#') {
      (current.line == 0 ? comments : current.comments).emplace_back(Trim(t.substr(1)));
      continue;
    }
    if (current.line == 0) {
      current.line = lineNo;
      current.comments = std::move(comments);
      comments.clear();
    }
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos) {
      problem(lineNo, "eilutėje nėra lauko pavadinimo (laukiama „Klausimas:“, „1:“, „2:“, „3:“ arba „Teisingas:“)");
      current.faulty = true;
      continue;
    }
    const auto field = fieldOf(Trim(t.substr(0, colon)));
    if (!field) {
      problem(lineNo, "nežinomas laukas " + quoted(Trim(t.substr(0, colon))));
      current.faulty = true;
      continue;
    }
    if (current.fieldLines[*field] != 0) {
      problem(lineNo, "laukas " + quoted(std::string(kFieldNames[*field]) + ":") + " įraše pakartotas (jau yra " +
                          std::to_string(current.fieldLines[*field]) + " eilutėje); ar ne trūksta tuščios eilutės tarp įrašų?");
      current.faulty = true;
      continue;
    }
    current.fieldLines[*field] = lineNo;
    current.values[*field] = std::string(Trim(t.substr(colon + 1)));
  }
  finish(current);
  return out;
}

std::string FormatRecord(const core::Question& q) {
  std::string s;
  s += "Klausimas: " + core::toUtf8(q.text) + "\n";
  for (int i = 0; i < 3; ++i) s += std::to_string(i + 1) + ": " + core::toUtf8(q.answers[i]) + "\n";
  s += "Teisingas: " + std::to_string(q.correct) + "\n";
  return s;
}

std::string SourceHeader(int level) {
  return "# ProtoVartijos klausimai, " + std::to_string(level) +
         " lygis. Formatas aprašytas docs/klausimai.md.\n"
         "# Naujus klausimus rašykite failo gale: klausimų tvarka lemia jų numerius žaidime.\n\n";
}

std::string SourceFileName(int level) { return "k" + std::to_string(level) + ".txt"; }

}  // namespace klausimynas
