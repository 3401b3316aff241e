// Used-question files as the game's memory meets them: the input is a marks file read the way
// the game reads it, for a bank whose size comes from the input's first byte, and the memory then
// pads, checks, draws a run of questions and gives the last one back. A marks file is the game's
// own scratch memory: whatever it holds, the memory must keep drawing questions of the bank
// without repeats until it starts over, and whatever it writes back must be a marks file.
#include <algorithm>

#include "core/line_list.h"
#include "model/used_questions.h"
#include "support.h"

namespace {

struct Surroundings : model::UsedQuestions::Listener {
  int saves = 0;
  int notices = 0;
  unsigned dice = 1;
  void marksChanged() override { ++saves; }
  void allQuestionsAsked() override { ++notices; }
  int randomBelow(int n) override {
    dice = dice * 1103515245u + 12345u;
    return n < 1 ? 0 : static_cast<int>((dice >> 8) % static_cast<unsigned>(n));
  }
};

// Longer than any line of a marks file, as the game reads it.
constexpr std::size_t kMarkLineRoom = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const std::uint8_t first = fuzz::takeByte(input);
  const int bankLines = 2 + first % 40;
  const int draws = 1 + first / 40;

  model::GameState st;
  Surroundings around;
  around.dice = first;
  model::UsedQuestions used(st, around);
  used.setBankSize(bankLines);
  used.setNoticeOn(true);
  used.marks().loadFromFile(fuzz::writeScratch("kls1.us", input), bankLines + 1, kMarkLineRoom);

  used.pad();
  FUZZ_REQUIRE(used.marks().count() >= bankLines + 1);
  for (int d = 0; d < draws; ++d) {
    used.check();
    const core::LineList before = used.marks();
    FUZZ_REQUIRE(used.draw());
    const int drawable = std::min(before.count() - 1, bankLines);
    FUZZ_REQUIRE(st.QuestionIndex >= 0 && st.QuestionIndex < drawable);
    FUZZ_REQUIRE(used.marks().get(st.QuestionIndex + 1) == "b");
    // A repeat only after the memory started over: nothing was left to draw.
    if (before.get(st.QuestionIndex + 1) == "b") {
      for (int i = 1; i <= drawable; ++i) {
        const std::string m = before.get(i);
        FUZZ_REQUIRE(m == "b" || m.empty());
      }
    }
    st.PreDrawnMarkLine = st.QuestionIndex + 1;
  }
  used.giveBack();
  FUZZ_REQUIRE(used.marks().get(st.PreDrawnMarkLine) == "a");
  FUZZ_REQUIRE(used.marks().count() >= bankLines + 1);
  FUZZ_REQUIRE(around.notices <= 1);
  return 0;
}
