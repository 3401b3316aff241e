// A question bank file as the game reads it: split into lines, every line decoded for display
// and read strictly as the bank tool does, the level-change check for every level, and the
// start-up validation over a folder whose seven banks are this file.
#include <filesystem>

#include "core/line_list.h"
#include "core/question.h"
#include "support.h"

namespace {

// Long files take long; the interesting faults show on the first lines already.
constexpr int kLinesChecked = 1200;

const std::string& gameDir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const std::string d = fuzz::scratchDir() + "/bank";
    fs::create_directories(d + "/kls");
    fuzz::writeScratch("bank/kls/k1.kls", "");
    // All seven names lead to the one file each input rewrites.
    for (int k = 2; k <= 7; ++k) fs::create_symlink("k1.kls", d + "/kls/k" + std::to_string(k) + ".kls");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  core::LineList bank;
  bank.setText(text);
  core::LineList again;
  again.setText(bank.text());
  FUZZ_REQUIRE(again == bank);

  const int n = std::min(bank.count(), kLinesChecked);
  for (int i = 0; i < n; ++i) {
    const std::string stored = bank.get(i);
    const std::string decoded = core::DecodeQuestionLine(stored);
    FUZZ_REQUIRE(core::EncodeQuestionLine(decoded) == stored);
    const core::ShownQuestion shown = core::ParseDecodedLine(decoded, i);
    if (!shown.damaged) {
      FUZZ_REQUIRE(shown.correct >= 1 && shown.correct <= 3);
      for (const std::string* t : {&shown.text, &shown.a1, &shown.a2, &shown.a3})
        FUZZ_REQUIRE(t->size() <= static_cast<std::size_t>(core::kMaxTextLength));
    }
    try {
      const core::Question q = core::ReadDecodedLine(decoded, i);
      // What the strict reader accepts is exactly what the writer makes, and shows as read.
      FUZZ_REQUIRE(core::BuildDecodedLine(q, i) == decoded);
      FUZZ_REQUIRE(!shown.damaged && shown.text == q.text && shown.a1 == q.answers[0] &&
                   shown.a2 == q.answers[1] && shown.a3 == q.answers[2] && shown.correct == q.correct);
    } catch (const std::invalid_argument& e) {
      FUZZ_REQUIRE(*e.what() != '\0');
    }
  }
  for (int level = 1; level <= 8; ++level) {
    const bool ok = core::CheckLevelBank(bank, level);
    if (ok) FUZZ_REQUIRE(level >= 2 && level <= 7 && bank.count() >= core::LevelMinLines(level));
  }

  const std::string& dir = gameDir();
  fuzz::writeScratch("bank/kls/k1.kls", text);
  const core::StartupValidation v = core::ValidateQuestionFiles(dir);
  if (v.ok) {
    FUZZ_REQUIRE(v.total == 7 * bank.count());
  } else {
    FUZZ_REQUIRE(!v.line1.empty() && !v.line2.empty());
  }
  return 0;
}
