// A bank line cut short, played through the windows: it never reaches the screen, so no pick of
// an empty answer costs the player a help.
#include "core/question.h"
#include "fixture.h"
#include "game/dialogs.h"

namespace gametest {
namespace {

TEST_F(GameTest, AQuestionLineCutShortIsNeverShown) {
  makeFolder({});
  // Every other line of the first level is cut in half, as a bank copied in part would be.
  std::string bank;
  for (int i = 0; i < 12; ++i) {
    core::Question q;
    const std::string id = "L1Q" + std::to_string(i);
    q.text = id + std::string(i == core::kStartupCheckLine ? 35 - id.size() : 20 - id.size(), '.');
    for (int n = 0; n < 3; ++n) q.answers[static_cast<std::size_t>(n)] = id + "A" + std::to_string(n + 1);
    q.correct = i % 3 + 1;
    std::string line = core::BuildDecodedLine(q, i);
    if (i % 2 == 1) line.resize(line.size() / 2);
    bank += core::EncodeQuestionLine(line) + "\r\n";
  }
  writeFile(dir / "kls" / "k1.kls", bank);
  ASSERT_TRUE(startGame());
  for (int play = 0; play < 6; ++play) {
    pressStart();
    SCOPED_TRACE(f().controls().questionLabel.caption);
    EXPECT_EQ(shownIndex() % 2, 0);
    for (ui::Label* a : {&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3})
      EXPECT_FALSE(a->caption.empty());
    // A wrong answer costs the second help and nothing else; the notice says so.
    clickWhenShown(*game->notice, game->notice->Label4);
    answerWrong();
    EXPECT_FALSE(st().GameOver);
    EXPECT_FALSE(f().controls().skipHelp.visible);
    app->click(f().controls().backLabel);
  }
}

}  // namespace
}  // namespace gametest
