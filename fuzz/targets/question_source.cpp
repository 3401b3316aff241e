// The bank tool's readable question sources: every record that reads is written back and read
// the same, and a source that encodes gives a bank that passes the game's checks and decodes to
// the same questions.
#include <algorithm>
#include <tuple>

#include "banks.h"
#include "source_format.h"
#include "support.h"

namespace {

bool byText(const core::Question& a, const core::Question& b) {
  return std::tie(a.text, a.answers[0], a.answers[1], a.answers[2], a.correct) <
         std::tie(b.text, b.answers[0], b.answers[1], b.answers[2], b.correct);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const int level = fuzz::takeByte(input) % 7 + 1;
  const klausimynas::SourceFile src = klausimynas::ParseSource(input, "k.txt");
  for (const auto& p : src.problems) FUZZ_REQUIRE(p.line >= 0 && !p.message.empty());

  std::vector<core::Question> questions;
  std::string rewritten = klausimynas::SourceHeader(level);
  for (const auto& r : src.records) {
    FUZZ_REQUIRE(!klausimynas::QuestionFault(r.q));
    questions.push_back(r.q);
    rewritten += klausimynas::FormatRecord(r.q) + "\n";
  }
  const klausimynas::SourceFile again = klausimynas::ParseSource(rewritten, "k.txt");
  FUZZ_REQUIRE(again.problems.empty() && again.records.size() == questions.size());
  for (std::size_t i = 0; i < questions.size(); ++i) FUZZ_REQUIRE(again.records[i].q == questions[i]);

  std::string why;
  const auto bank = klausimynas::EncodeBank(questions, level, &why);
  if (!bank) {
    FUZZ_REQUIRE(!why.empty());
    return 0;
  }
  FUZZ_REQUIRE(klausimynas::CheckBank(*bank, level, "k.kls").empty());
  klausimynas::DecodedBank decoded = klausimynas::DecodeBank(*bank, "k.kls");
  FUZZ_REQUIRE(decoded.problems.empty());
  std::sort(decoded.questions.begin(), decoded.questions.end(), byText);
  std::sort(questions.begin(), questions.end(), byText);
  FUZZ_REQUIRE(decoded.questions == questions);
  return 0;
}
