// game.cfg: read as at start-up, then rewritten by each of the three writers; every writer
// keeps the other lines in order and leaves exactly its own lines at the end.
#include "core/files.h"
#include "core/game_config.h"
#include "core/line_list.h"
#include "support.h"

namespace {

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

void checkWriter(const std::string& path, const core::LineList& before, const std::vector<std::string>& dropped,
                 const std::vector<std::string>& added) {
  core::RewriteGameConfig(path, dropped, added);
  core::LineList after;
  after.loadFromFile(path);
  std::vector<std::string> expected;
  for (const std::string& l : before.lines()) {
    bool drop = false;
    for (const std::string& p : dropped) drop = drop || startsWith(l, p);
    if (!drop) expected.push_back(l);
  }
  expected.insert(expected.end(), added.begin(), added.end());
  FUZZ_REQUIRE(after.lines() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  const std::string path = fuzz::writeScratch("game.cfg", text);
  core::GameConfig cfg;
  cfg.lettersOn = 7;
  bool complete = true;
  try {
    core::ReadGameConfig(path, cfg);
  } catch (const core::ConfigError& e) {
    FUZZ_REQUIRE(*e.what() != '\0');
    complete = false;
  }
  FUZZ_REQUIRE(cfg.alphaBlendOn >= 0 && cfg.alphaBlendOn <= 9);
  FUZZ_REQUIRE(cfg.exhaustedNoticeOff >= 0 && cfg.exhaustedNoticeOff <= 9);
  FUZZ_REQUIRE(cfg.lettersOn >= 0 && cfg.lettersOn <= 9);

  core::LineList before;
  before.setText(text);
  checkWriter(path, before, {"alphablend", "lt"}, {"alphablend=1", "lt=0"});
  before.loadFromFile(path);
  checkWriter(path, before, {"rodyti_lnt"}, {"rodyti_lnt=1"});
  before.loadFromFile(path);
  checkWriter(path, before, {"skin"}, {"skin=Miskas"});

  // After the three writers their keys read back as written, whatever else the file holds,
  // unless a foreign line further up stops the reading.
  core::GameConfig back;
  try {
    core::ReadGameConfig(path, back);
    FUZZ_REQUIRE(back.alphaBlendOn == 1 && back.lettersOn == 0 && back.exhaustedNoticeOff == 1 &&
                 back.skinName == "Miskas");
  } catch (const core::ConfigError&) {
    FUZZ_REQUIRE(!complete);
  }
  return 0;
}
