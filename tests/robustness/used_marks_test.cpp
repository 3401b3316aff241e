// Used-question files the game did not write itself, met in a running game.
#include "fixture.h"

namespace gametest {
namespace {

// A marks file from a longer bank, every question of this bank already asked: the level starts
// over instead of drawing the extra lines until the game takes its bank for damaged. Only the
// marks the bank can use are read, so the file is written back at the bank's length.
TEST_F(GameTest, MarksPastTheBankAreNeverDrawn) {
  makeFolder({});
  std::string marks = "[!] Nekeisti sio failo!\r\n";
  for (int i = 0; i < 12; ++i) marks += "b\r\n";
  for (int i = 0; i < 100; ++i) marks += "a\r\n";
  writeFile(dir / "user" / "kls1.us", marks);
  ASSERT_TRUE(startGame());
  for (int round = 0; round < 3; ++round) {
    pressStart();
    ASSERT_NE(f().controls().questionLabel.caption.find('Q'), std::string::npos) << f().controls().questionLabel.caption;
    EXPECT_LT(shownIndex(), 12);
    app->click(f().controls().backLabel);
    app->advance(1000);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
  // The lines past the bank name no question, but they stay in the file.
  const auto now = usedMarks(1);
  ASSERT_EQ(now.size(), 113u);
  EXPECT_EQ(now[0], "[!] Nekeisti sito failo!");
  EXPECT_EQ(std::count(now.begin() + 13, now.end(), "a"), 100);
}

}  // namespace
}  // namespace gametest
