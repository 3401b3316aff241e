// Whole games played through the real windows, headless.
#include <algorithm>
#include <cstdlib>

#include "core/cp1257.h"
#include "core/plain_letters.h"
#include "fixture.h"
#include "game/best_results_window.h"
#include "game/dialogs.h"
#include "game/result_window.h"

namespace gametest {
namespace {

using core::cp;

// Answers the yes/no dialog once with Taip (true) or Ne (false).
std::function<bool(ui::Form&)> answerYesNo(game::Game& g, bool yes) {
  return [&g, yes](ui::Form& form) {
    if (&form != g.yesNo.get()) return false;
    g.app.click(yes ? g.yesNo->Label4 : g.yesNo->Label3);
    return true;
  };
}

std::function<bool(ui::Form&)> closeNotice(game::Game& g) {
  return [&g](ui::Form& form) {
    if (&form != g.notice.get()) return false;
    g.app.click(g.notice->Label4);
    return true;
  };
}

std::function<bool(ui::Form&)> enterName(game::Game& g, const std::string& name, bool internet) {
  return [&g, name, internet](ui::Form& form) {
    if (&form != g.resultEntry.get()) return false;
    auto& r = *g.resultEntry;
    r.zaidejas.text = name;
    if (r.CheckBox1.visible && r.CheckBox1.checked != internet) g.app.click(r.CheckBox1);
    g.app.click(r.gerai.label);
    return true;
  };
}

TEST_F(GameTest, StartUpCountsQuestionsAndWritesReadme) {
  makeFolder({.bankLines = 7});
  fs::remove(dir / "skaityk.txt");
  writeFile(dir / "skaityk.txt", "old");
  ASSERT_TRUE(startGame());
  // Seven files: level 1 has 7 lines, the others the 41 the level check needs.
  EXPECT_EQ(f().controls().questionCountLabel.caption, cp("Klausimų žaidime: ") + std::to_string(7 + 6 * 41));
  EXPECT_NE(readFile(dir / "skaityk.txt"), "old");
  EXPECT_TRUE(f().visible());
  EXPECT_TRUE(f().controls().startLabel.visible);
  screenshot("menu");
}

TEST_F(GameTest, MissingBankEndsStartUpNamingItsPath) {
  makeFolder({});
  fs::remove(dir / "kls" / "k3.kls");
  fs::remove(dir / "kls" / "k4.kls");  // not examined: the message names k3
  EXPECT_FALSE(startGame());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Nerastas failas " + (dir / "kls" / "k3.kls").string() + "\n" +
                             cp("Prašome įdiegti ProtoVartiją iš naujo."));
  // A message that ends the program has the error look.
  EXPECT_EQ(errorBoxes, messages);
}

TEST_F(GameTest, ShortBankIsDamaged) {
  makeFolder({});
  writeBank(dir, 2, 6);
  EXPECT_FALSE(startGame());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(cp("Pažeistas failas: ") + (dir / "kls" / "k2.kls").string(), 0), 0u);
}

TEST_F(GameTest, FirstLevelAnswerShowsLevelMessage) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  screenshot("game-question");
  EXPECT_TRUE(f().controls().answerLabel1.visible);
  app->click(f().controls().answerLabel1);
  EXPECT_TRUE(f().inConfirmPanel());
  screenshot("game-confirm");
  app->click(f().controls().answerLabel2);  // ignored while the panel is up
  EXPECT_EQ(st().ChosenAnswer, 1);
  app->click(f().controls().noLabel);
  app->click(*std::vector<ui::Label*>{&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3}[correctOfShown() - 1]);
  app->click(f().controls().yesLabel);
  EXPECT_TRUE(f().controls().rightBanner.visible);
  EXPECT_TRUE(f().inLevelPanel());
  EXPECT_EQ(f().controls().panelText.caption, cp("Jūs pereinate į antrą lygį. Jame du klausimai."));
  EXPECT_EQ(f().controls().yesLabel.caption, cp("Tęsti žaidimą"));
  EXPECT_EQ(f().controls().scoreLabel.caption, "1");
  screenshot("game-level-message");
  app->advance(1799);
  EXPECT_TRUE(f().controls().rightBanner.visible);
  app->advance(1);
  EXPECT_FALSE(f().controls().rightBanner.visible);
  continueLevel();
  EXPECT_TRUE(f().controls().answerLabel1.visible && f().controls().answerLabel2.visible && f().controls().answerLabel3.visible);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L2");
}

TEST_F(GameTest, LostGameAt321) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  for (int level = 1; level <= 3; ++level) {
    for (int q = 0; q < level; ++q) answerRight();
    continueLevel();
  }
  ASSERT_EQ(static_cast<int>(st().RoundPoints), 321);
  // Lose the skip help first, then the game.
  modalAnswers.push_back(closeNotice(*game));
  answerWrong();
  EXPECT_FALSE(f().controls().skipHelp.visible);
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 321);
  const int lostOn = shownIndex();
  const std::string correct =
      std::vector<ui::Label*>{&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3}[correctOfShown() - 1]->caption;
  std::string notice;
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != game->notice.get()) return false;
    notice = game->notice->Label2.caption;
    app->click(game->notice->Label4);
    return true;
  });
  // 321 does not beat the lowest entry (321): no name asked, and below 1321 no internet question.
  int wrong = correctOfShown() % 3 + 1;
  if (!std::vector<ui::Label*>{&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3}[wrong - 1]->visible)
    wrong = wrong % 3 + 1;
  if (wrong == correctOfShown()) wrong = wrong % 3 + 1;
  answer(wrong);
  EXPECT_EQ(f().controls().questionLabel.caption,
            cp("Atsakėte neteisingai. Žaidimas baigtas. Surinkti taškai: 321. Ar norite pradėti "
               "žaidimą iš naujo?"));
  EXPECT_EQ(notice, cp("Neteisingai. Teisingas atsakymas buvo: ") + correct + ".");
  EXPECT_EQ(game->notice->Label2.caption, game::NoticeDialog::StandingText());
  EXPECT_EQ(f().controls().answerLabel1.caption, "Taip");
  EXPECT_EQ(f().controls().answerLabel2.caption, "Ne");
  EXPECT_FALSE(f().controls().answerLabel3.visible);
  // The answered question stays asked, the pre-drawn one is given back.
  const auto marks = usedMarks(4);
  EXPECT_EQ(marks[static_cast<std::size_t>(lostOn) + 1], "b");
  EXPECT_EQ(marks[static_cast<std::size_t>(st().PreDrawnMarkLine)], "a");
  EXPECT_EQ(std::count(marks.begin() + 1, marks.end(), "b"), 1);
  screenshot("game-over");
  // The helps are inert now.
  app->mouseMove(f().controls().removeHelp);
  EXPECT_FALSE(f().controls().removeHelpLit.visible);
  // "Taip" starts again at level 1.
  app->click(f().controls().answerLabel1);
  EXPECT_EQ(st().GameOver, 0);
  EXPECT_EQ(f().controls().scoreLabel.caption, "0");
  EXPECT_TRUE(f().controls().skipHelp.visible);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L1");
}

TEST_F(GameTest, PerfectCycleEnteredIntoTable) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  modalAnswers.push_back(answerYesNo(*game, false));
  modalAnswers.push_back(enterName(*game, "Ona Vart", true));
  for (int level = 1; level <= 7; ++level) {
    for (int q = 0; q < level; ++q) answerRight();
    if (level < 7) continueLevel();
  }
  EXPECT_TRUE(modalAnswers.empty());
  EXPECT_TRUE(f().controls().cycleDonePicture.visible);
  EXPECT_TRUE(f().controls().playAgainButton.visible);
  EXPECT_EQ(f().controls().scoreLabel.caption, "7654321");
  screenshot("game-finish");
  // The first of the lowest entries (321, line 0) is replaced.
  const std::string pl = readFile(dir / "user" / "pl.us");
  EXPECT_EQ(pl.substr(0, pl.find("\r\n")), "0177Ona Vart");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind(game->addresses.ResultsServer + "/top.php?pl=", 0), 0u);
  EXPECT_EQ(opened[0].find(' '), std::string::npos);
  EXPECT_EQ(opened[0].substr(opened[0].size() - 4), "&n=3");
  EXPECT_EQ(st().GameOver, 1);
  EXPECT_EQ(st().Cycle, 1);
  // Play again: the panel is back where answers are confirmed, and levels change again.
  app->click(f().controls().playAgainButton);
  EXPECT_TRUE(f().controls().questionLabel.visible);
  answerRight();
  EXPECT_TRUE(f().inLevelPanel());
}

TEST_F(GameTest, GoingOnIntoSecondCycleCarriesTheScore) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  modalAnswers.push_back(answerYesNo(*game, true));
  for (int level = 1; level <= 7; ++level) {
    for (int q = 0; q < level; ++q) answerRight();
    if (level < 7) continueLevel();
  }
  EXPECT_EQ(st().Cycle, 2);
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 0);
  EXPECT_EQ(st().TotalScore, 7654321);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L1");
  EXPECT_TRUE(f().controls().removeHelp.visible && f().controls().skipHelp.visible);
  answerRight();
  EXPECT_EQ(f().controls().scoreLabel.caption, "7654322");
}

TEST_F(GameTest, RemoveAnswerHelpAlternatesAndRunsOut) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  const int correct = correctOfShown();
  std::vector<ui::Label*> labels{&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3};
  app->mouseMove(f().controls().removeHelp);
  ASSERT_TRUE(f().controls().removeHelpLit.visible);
  app->click(f().controls().removeHelpLit);
  const int first = correct == 1 ? 2 : 1;  // Help1LastPick starts at 0
  EXPECT_FALSE(labels[first - 1]->visible);
  EXPECT_EQ(f().controls().removeHelpCount.caption, "liko: 2");
  app->click(f().controls().removeHelpLit);
  EXPECT_EQ(f().controls().removeHelpCount.caption, "liko: 1");
  EXPECT_TRUE(labels[correct - 1]->visible);
  app->click(f().controls().removeHelpLit);  // two hidden: nothing
  EXPECT_EQ(static_cast<int>(st().Help1Left), 1);
  // The skip help cannot act with one answer left.
  app->mouseMove(f().controls().skipHelp);
  app->click(f().controls().skipHelpLit);
  EXPECT_TRUE(f().controls().skipHelp.visible);
}

TEST_F(GameTest, SkipHelpLeavesOnlyTheCorrectAnswer) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  const int correct = correctOfShown();
  app->mouseMove(f().controls().skipHelp);
  app->click(f().controls().skipHelpLit);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(f().answerShown(n), n == correct);
  EXPECT_FALSE(f().controls().skipHelp.visible);
  EXPECT_FALSE(f().controls().skipHelpCount.visible);
  app->mouseMove(f().controls().removeHelp);
  app->click(f().controls().removeHelpLit);
  EXPECT_EQ(static_cast<int>(st().Help1Left), 3);
}

TEST_F(GameTest, BackToMenuGivesBackThePreDrawnQuestion) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  const int preDrawn = st().PreDrawnMarkLine;
  const int shown = shownIndex();
  app->click(f().controls().backLabel);
  EXPECT_TRUE(f().controls().startLabel.visible);
  EXPECT_FALSE(f().controls().questionLabel.visible);
  const auto marks = usedMarks(1);
  EXPECT_EQ(marks[static_cast<std::size_t>(preDrawn)], "a");
  // The question that was on screen was asked; it stays "b" only once the marks are saved,
  // which the give-back just did.
  EXPECT_EQ(marks[static_cast<std::size_t>(shown) + 1], "b");
}

TEST_F(GameTest, ExhaustedLevelResetsAndNotifiesOncePerRun) {
  makeFolder({.bankLines = 7});
  ASSERT_TRUE(startGame());
  // Seven level-1 questions: seven games of one question each use them up.
  for (int i = 0; i < 8; ++i) {
    if (i == 0) {
      pressStart();
    } else {
      app->click(f().controls().backLabel);
      pressStart();
    }
    if (game->exhaustedNotice->visible()) break;
  }
  EXPECT_TRUE(game->exhaustedNotice->visible());
  EXPECT_EQ(st().ExhaustNoticeShown, 1);
  app->click(game->exhaustedNotice->Label4);
  EXPECT_FALSE(game->exhaustedNotice->visible());
  EXPECT_NE(readFile(dir / "game.cfg").find("rodyti_lnt=0\r\n"), std::string::npos);
  for (int i = 0; i < 8; ++i) {
    app->click(f().controls().backLabel);
    pressStart();
    EXPECT_FALSE(game->exhaustedNotice->visible());
  }
}

TEST_F(GameTest, MissingUsedFileCountsAsEmpty) {
  makeFolder({.bankLines = 10});
  ASSERT_TRUE(startGame());
  pressStart();
  const auto marks = usedMarks(1);
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_EQ(marks[0], "[!] Nekeisti sio failo!");
}

TEST_F(GameTest, MenuGlowRunsTenStepsThenHolds) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  app->mouseMove(f().controls().optionsLabel);
  for (int i = 0; i < 10; ++i) app->advance(20);
  EXPECT_EQ(f().controls().optionsLabel.font.colour, ui::rgb(255, 208, 87));
  app->advance(20);
  EXPECT_FALSE(f().controls().glowTimer.running());
  app->mouseMove(f().controls().helpLabel);
  EXPECT_EQ(f().controls().optionsLabel.font.colour, game::kBaseTextColour);
}

// Leaving a menu item for the window's own labels ends its glow, whichever label the mouse lands on.
TEST_F(GameTest, MenuGlowEndsOnTheChromeLabels) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  auto& c = f().controls();
  for (ui::Label* chrome : {&c.closeLabel, &c.minimiseLabel, &c.madeByLabel, &c.mailLabel, &c.siteLabel,
                            &c.internetResultsLabel}) {
    app->mouseMove(c.aboutLabel);
    for (int i = 0; i < 3; ++i) app->advance(20);
    ASSERT_NE(c.aboutLabel.font.colour, game::kBaseTextColour);
    app->mouseMove(*chrome);
    EXPECT_EQ(c.aboutLabel.font.colour, game::kBaseTextColour) << chrome->caption;
    EXPECT_FALSE(c.glowTimer.running()) << chrome->caption;
  }
}

TEST_F(GameTest, NotInTableAsksForInternetFrom1321) {
  makeFolder({});
  // Every entry far above: nothing enters the table.
  std::string pl;
  for (int i = 0; i < 15; ++i) pl += "0277Top\r\n";
  writeFile(dir / "user" / "pl.us", pl);
  ASSERT_TRUE(startGame());
  st().TotalScore = 1320;
  game->bestResults->CheckBestResult();  // asks nothing (a question would stall the modal loop)
  st().TotalScore = 1321;
  st().Cycle = 1;
  st().RoundPoints = 1321;
  modalAnswers.push_back(answerYesNo(*game, true));
  modalAnswers.push_back(enterName(*game, "Jonas", false));
  game->bestResults->CheckBestResult();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(game->resultEntry->CheckBox1.visible);  // visible again after the internet-only showing
  EXPECT_EQ(readFile(dir / "user" / "pl.us"), pl);
}

TEST_F(GameTest, DamagedResultsFileShowsMessageAndWritesNothing) {
  makeFolder({});
  writeFile(dir / "user" / "pl.us", "01x3Ona\r\n");
  ASSERT_TRUE(startGame());
  st().TotalScore = 5000;
  game->bestResults->CheckBestResult();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(readFile(dir / "user" / "pl.us"), "01x3Ona\r\n");
}


TEST_F(GameTest, MissingPhrasesFileKeepsTheBuiltInPhrase) {
  makeFolder({});
  fs::remove(dir / "klausimai.txt");
  ASSERT_TRUE(startGame());
  pressStart();
  app->click(f().controls().answerLabel1);
  EXPECT_EQ(f().controls().panelText.caption, core::cp("Ar tai paskutinis jūsų žodis?"));
}

TEST_F(GameTest, HeadingOnlyPhrasesFileFallsBackToTheStandingQuestion) {
  makeFolder({});
  writeFile(dir / "klausimai.txt", "klausimai\r\n");
  ASSERT_TRUE(startGame());
  pressStart();
  app->click(f().controls().answerLabel1);
  EXPECT_EQ(f().controls().panelText.caption, core::cp("Ar tikrai norite pasirinkti šį atsakymą?"));
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// A desktop without an opener for addresses: the click on a link says so in Lithuanian and
// gives the address, in place of doing nothing.
TEST_F(GameTest, ALinkThatCannotBeOpenedSaysSoAndGivesTheAddress) {
  platformOpener = true;
  makeFolder({});
  ASSERT_TRUE(startGame());
  const fs::path noPrograms = dir / "no-programs";
  fs::create_directories(noPrograms);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", noPrograms.c_str(), 1);
  app->click(f().controls().internetResultsLabel);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(core::cp("Nepavyko atidaryti naršyklės."), 0), 0u) << core::toUtf8(messages[0]);
  EXPECT_NE(messages[0].find(game->addresses.ResultsServer + "/top.php"), std::string::npos);
}

}  // namespace
}  // namespace gametest
