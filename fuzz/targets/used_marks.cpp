// Used-question files as the running game meets them: the input is user/kls1.us and
// user/kls2.us of a sound game folder, and a short game is played through the real windows
// (start, right answers, level change, wrong answers to the end, back to the menu). A marks
// file is the game's own scratch memory: whatever it holds, the game must neither end nor
// stop drawing questions, and whatever it writes back must be a marks file.
#include <filesystem>
#include <fstream>

#include "core/line_list.h"
#include "headless_game.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct World {
  std::string dir = fuzz::scratchDir() + "/game";
  std::unique_ptr<robust::HeadlessGame> game;
  World() {
    robust::WriteGameFolder(dir);
    restart();
  }
  void restart() {
    game = std::make_unique<robust::HeadlessGame>(dir);
    FUZZ_REQUIRE(game->start());
  }
};

World& world() {
  static World w;
  return w;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the game leaves in a marks file it wrote: a heading and a mark line per bank line at
// least. Marks it does not know (empty lines, other texts) are the player's and stay.
void checkWritten(const std::string& path, const std::string& before, int bankLines) {
  const std::string now = slurp(path);
  if (now == before) return;
  core::LineList marks;
  marks.setText(now);
  FUZZ_REQUIRE(marks.count() >= bankLines + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  std::string_view input = fuzz::asText(data, size);
  const int rightAnswers = fuzz::takeByte(input) % 5;
  const std::string kls1 = w.dir + "/user/kls1.us", kls2 = w.dir + "/user/kls2.us";
  fuzz::writeScratch("game/user/kls1.us", input);
  fuzz::writeScratch("game/user/kls2.us", input);

  robust::HeadlessGame& g = *w.game;
  g.messages.clear();
  bool ended = false;
  try {
    g.pressStart();
    FUZZ_REQUIRE(g.shownIndex() >= 0 && g.shownIndex() < 12);
    for (int r = 0; r < rightAnswers && !g.st().GameOver; ++r) {
      if (g.f().inLevelPanel()) g.continueLevel();
      g.answerRight();
    }
    if (g.f().inLevelPanel()) g.continueLevel();
    for (int guard = 0; guard < 4 && !g.st().GameOver; ++guard) g.answerWrong();
    FUZZ_REQUIRE(g.st().GameOver == 1);
    g.app().click(g.f().Ats2);  // "Ne": back to the menu
    g.app().advance(1000);
    FUZZ_REQUIRE(g.f().Label2.visible);
  } catch (const ui::ProgramEnd&) {
    ended = true;
  }
  for (const std::string& m : g.messages) std::fprintf(stderr, "message: %s\n", m.c_str());
  FUZZ_REQUIRE(!ended);
  FUZZ_REQUIRE(g.messages.empty());
  checkWritten(kls1, std::string(input), 12);
  if (rightAnswers > 0) checkWritten(kls2, std::string(input), 41);
  return 0;
}
