// Saving a running game, continuing it from the menu, overwriting and deleting saved games.
#include <algorithm>
#include <array>

#include "core/cp1257.h"
#include "core/packed_score.h"
#include "fixture.h"
#include "game/dialogs.h"
#include "game/saved_games_window.h"

namespace gametest {
namespace {

using core::cp;

class SavedGamesTest : public GameTest {
 protected:
  game::SavedGamesWindow& w() { return *game->savedGames; }

  // Runs `act` on the saved-games window once it is up; `act` must close it.
  void whenLoadasShown(std::function<void(game::SavedGamesWindow&)> act) {
    modalAnswers.push_back([this, act](ui::Form& form) {
      if (&form != game->savedGames.get()) return false;
      act(*game->savedGames);
      return true;
    });
  }
  // Answers the overwrite question, remembering what it asked.
  void answerOverwrite(bool yes, std::string* asked = nullptr) {
    modalAnswers.push_back([this, yes, asked](ui::Form& form) {
      if (&form != game->yesNo.get()) return false;
      if (asked) *asked = game->yesNo->Label2.caption;
      app->click(yes ? game->yesNo->Label4 : game->yesNo->Label3);
      return true;
    });
  }
  void selectItem(game::SavedGamesWindow& win, const std::string& name) {
    auto& items = win.list.items;
    const auto it = std::find(items.begin(), items.end(), name);
    ASSERT_NE(it, items.end()) << "not listed: " << name;
    const int row = static_cast<int>(it - items.begin()) - win.list.topIndex;
    const int x = win.list.left + 10, y = win.list.top + 1 + row * win.list.itemHeight + win.list.itemHeight / 2;
    app->mouseDownAt(win, x, y);
    app->mouseUpAt(win, x, y);
  }
  // The window selects the whole name when it opens, so typing replaces it.
  void typeName(game::SavedGamesWindow& win, const std::string& text) {
    for (char ch : text) app->typeChar(win, ch);
  }
  // Saves the running game under `name` (empty: the name in the field) through "Išsaugoti".
  void saveAs(const std::string& name) {
    whenLoadasShown([this, name](game::SavedGamesWindow& win) {
      if (!name.empty()) typeName(win, name);
      app->click(win.Label4);
    });
    app->click(f().controls().saveLabel);
  }
  // From the menu: "Tęsti žaidimą", pick `name`, "Tęsti".
  void continueSaved(const std::string& name) {
    whenLoadasShown([this, name](game::SavedGamesWindow& win) {
      selectItem(win, name);
      app->click(win.Label2);
      if (win.visible()) app->click(win.Label3);
    });
    app->click(f().controls().continueLabel);
  }
  std::string savedLine(const std::string& name) { return readFile(dir / "svs" / name); }
  std::array<bool, 3> answersShown() {
    return {f().controls().answerLabel1.visible, f().controls().answerLabel2.visible, f().controls().answerLabel3.visible};
  }
  void backToMenu() {
    app->click(f().controls().backLabel);
    app->advance(1000);
    ASSERT_TRUE(f().controls().startLabel.visible);
  }
};

TEST_F(SavedGamesTest, SavedGameContinuesOnTheSameQuestion) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  answerRight();
  continueLevel();
  answerRight();
  ASSERT_EQ(static_cast<int>(st().RoundPoints), 11);
  app->mouseMove(f().controls().removeHelp);
  app->click(f().controls().removeHelpLit);  // one answer gone, two removals left
  const int question = shownIndex();
  ASSERT_NE(question, 0) << "the seed drew the bank's first line; pick another";
  const auto shown = answersShown();
  ASSERT_EQ(std::count(shown.begin(), shown.end(), true), 2);

  saveAs("");  // the name a run starts with
  EXPECT_FALSE(w().visible());
  EXPECT_EQ(w().Label1.caption, game::SavedGamesWindow::ContinueTitle());
  std::string flags;
  for (bool b : shown) flags += b ? '1' : '0';
  EXPECT_EQ(savedLine("Zaidimas1"), "0112" + std::string("21") + flags + std::to_string(question - 1) + "\r\n");
  // Saving does not disturb the game.
  EXPECT_EQ(shownIndex(), question);
  EXPECT_EQ(answersShown(), shown);
  EXPECT_EQ(st().ContinuedGame, 0);

  backToMenu();
  continueSaved("Zaidimas1");
  EXPECT_FALSE(f().controls().startLabel.visible);
  EXPECT_FALSE(f().controls().panel.visible);
  EXPECT_TRUE(f().controls().questionLabel.visible);
  EXPECT_TRUE(f().controls().saveLabel.visible);
  EXPECT_EQ(shownIndex(), question);
  EXPECT_EQ(answersShown(), shown);
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 11);
  EXPECT_EQ(st().TotalScore, 11);
  EXPECT_EQ(f().controls().scoreLabel.caption, "11");
  EXPECT_EQ(st().Cycle, 1);
  EXPECT_EQ(st().PointStep, 10);
  EXPECT_EQ(static_cast<int>(st().Help1Left), 2);
  EXPECT_TRUE(f().controls().removeHelp.visible && f().controls().removeHelpCount.visible);
  EXPECT_EQ(f().controls().removeHelpCount.caption, "liko: 2");
  EXPECT_TRUE(f().controls().skipHelp.visible && f().controls().skipHelpCount.visible);
  EXPECT_EQ(st().ContinuedGame, 1);
  EXPECT_EQ(st().RestoringGame, 0);
  EXPECT_EQ(st().RestorePending, 0);
  EXPECT_EQ(usedMarks(2)[static_cast<std::size_t>(question) + 1], "b");
  // The continued game plays on: the last answer of level 2 brings the level 3 message.
  answerRight();
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 21);
  EXPECT_TRUE(f().inLevelPanel());
  EXPECT_EQ(st().ContinuedGame, 1);
}

TEST_F(SavedGamesTest, ContinuingThroughTheCurtain) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\n"});
  ASSERT_TRUE(startGame());
  writeFile(dir / "svs" / "Rytas", "0101310114\r\n");  // level 1, question 5, answer 1 gone
  continueSaved("Rytas");
  app->advance(1000);
  EXPECT_FALSE(f().controls().startLabel.visible);
  EXPECT_EQ(shownIndex(), 5);
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{false, true, true}));
  EXPECT_TRUE(f().controls().skipHelpCount.visible);
  EXPECT_EQ(st().ContinuedGame, 1);
  EXPECT_EQ(st().RestoringGame, 0);
  EXPECT_EQ(st().RestorePending, 0);
}

TEST_F(SavedGamesTest, RecordWithAnswersOneAndThree) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  // Question 3 of level 1: its correct answer is 1, so 3 is the one wrong answer left.
  writeFile(dir / "svs" / "abc", "0101311012\r\n");
  continueSaved("abc");
  ASSERT_EQ(shownIndex(), 3);
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, false, true}));
  app->mouseMove(f().controls().removeHelp);
  app->click(f().controls().removeHelpLit);
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(static_cast<int>(st().Help1Left), 2);

  // The same file continues again; this time the skip help takes the wrong answer.
  backToMenu();
  continueSaved("abc");
  ASSERT_EQ(shownIndex(), 3);
  EXPECT_EQ(static_cast<int>(st().Help1Left), 3);
  app->mouseMove(f().controls().skipHelp);
  app->click(f().controls().skipHelpLit);
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, false, false}));
  EXPECT_FALSE(f().controls().skipHelp.visible);
  EXPECT_FALSE(f().controls().skipHelpCount.visible);
}

// A save copied from a player whose system spells file names in code page 1257 (not UTF-8)
// is listed under its name, continued, and can be deleted.
TEST_F(SavedGamesTest, SaveNamedInCodePage1257IsListedAndContinues) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  const std::string name = cp("Žaidėjo");  // the file name's bytes, as that system wrote them
  writeFile(dir / "svs" / name, "0101311012\r\n");
  continueSaved(name);
  ASSERT_EQ(shownIndex(), 3);
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, false, true}));

  backToMenu();
  pressStart();
  whenLoadasShown([this, &name](game::SavedGamesWindow& win) {
    selectItem(win, name);
    app->click(win.Label6);
    EXPECT_TRUE(win.list.items.empty());
    app->click(win.Label3);
  });
  app->click(f().controls().saveLabel);
  EXPECT_FALSE(fs::exists(dir / "svs" / name));
}

TEST_F(SavedGamesTest, RestoredHelpsFollowTheRecord) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  writeFile(dir / "svs" / "be", "0123001114\r\n");  // 221 points, no helps left
  continueSaved("be");
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 221);
  EXPECT_EQ(st().PointStep, 100);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 4), "L3Q5");
  EXPECT_FALSE(f().controls().removeHelp.visible || f().controls().removeHelpCount.visible);
  EXPECT_FALSE(f().controls().skipHelp.visible || f().controls().skipHelpCount.visible);
}

TEST_F(SavedGamesTest, FirstBankLineContinuesOnAFreshQuestionWithAllAnswers) {
  makeFolder({.bankLines = 12});
  ASSERT_TRUE(startGame());
  // A game saved on line 0 stores the bank's line count; its answer flags describe the old
  // question and must not hide answers of the new one.
  writeFile(dir / "svs" / "nulis", "01013101012\r\n");
  continueSaved("nulis");
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L1");
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(st().ContinuedGame, 1);
}

TEST_F(SavedGamesTest, SavingBehindTheLevelMessageKeepsAllAnswers) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  answerRight();
  ASSERT_TRUE(f().inLevelPanel());
  const int waiting = shownIndex();
  ASSERT_NE(waiting, 0);
  saveAs("lygis");
  EXPECT_EQ(savedLine("lygis"), "0111" + std::string("31111") + std::to_string(waiting - 1) + "\r\n");
  backToMenu();
  continueSaved("lygis");
  EXPECT_EQ(shownIndex(), waiting);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L2");
  EXPECT_EQ(answersShown(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(SavedGamesTest, OverwriteIsAskedForTheExactNameOnly) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  saveAs("");  // "Zaidimas1", the name a run starts with
  const std::string first = savedLine("Zaidimas1");
  answerRight();
  continueLevel();

  // "Ne": nothing written, the window stays with the name; then cancel.
  std::string asked;
  whenLoadasShown([&](game::SavedGamesWindow& win) {
    selectItem(win, "Zaidimas1");  // a click on a listed game copies its name
    EXPECT_EQ(win.Edit1.text, "Zaidimas1");
    app->click(win.Label4);
    EXPECT_TRUE(win.visible());
    EXPECT_EQ(win.Edit1.text, "Zaidimas1");
    app->click(win.Label3);
  });
  answerOverwrite(false, &asked);
  app->click(f().controls().saveLabel);
  EXPECT_EQ(asked, "Zaidimas1" + cp(" jau egzistuoja. Ar norite perrašyti?"));
  EXPECT_EQ(savedLine("Zaidimas1"), first);

  // "Taip" replaces the line.
  whenLoadasShown([&](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Edit1.text, "Zaidimas1");
    app->click(win.Label4);
  });
  answerOverwrite(true);
  app->click(f().controls().saveLabel);
  EXPECT_FALSE(w().visible());
  EXPECT_EQ(savedLine("Zaidimas1").substr(0, 4), "0111");
  EXPECT_NE(savedLine("Zaidimas1"), first);

  // Another letter case is another name: no question (an unanswered one would stall the test).
  saveAs("Rytas");
  saveAs("rytas");
  EXPECT_TRUE(modalAnswers.empty());
  EXPECT_TRUE(fs::exists(dir / "svs" / "Rytas"));
  EXPECT_TRUE(fs::exists(dir / "svs" / "rytas"));
}

TEST_F(SavedGamesTest, NameIsFilteredAndCleaned) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Edit1.text, "Zaidimas1");  // the name a run starts with
    EXPECT_EQ(win.focused(), &win.Edit1);
    app->typeChar(win, 8);  // the whole name was selected: backspace clears it
    EXPECT_EQ(win.Edit1.text, "");
    app->click(win.Label4);
  });
  app->click(f().controls().saveLabel);
  EXPECT_EQ(w().Edit1.text, "tuscia");
  EXPECT_TRUE(fs::exists(dir / "svs" / "tuscia"));

  // Digits and full stops never reach the field; a space dashes the rest; "|" cuts it.
  saveAs("Ab1.c d9e|f");
  EXPECT_EQ(w().Edit1.text, "Abc---");
  EXPECT_TRUE(fs::exists(dir / "svs" / "Abc---"));
  // The name is kept for the next opening.
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Edit1.text, "Abc---");
    app->click(win.Label3);
  });
  app->click(f().controls().saveLabel);
}

TEST_F(SavedGamesTest, DamagedRecordsChangeNothing) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  const char* damaged[] = {
      "",             // empty
      "01013111\r\n",  // short
      "0101311a10",   // not a digit
      "0101411110",   // four removals
      "0193311110",   // 9 with three digits: no ladder gets there
      "0177311110",   // a finished cycle
      "9911311110",   // cycle 99
      "0101312110",   // a flag that is not 0 or 1
      "0101310000",   // no answer shown
      "01013111199999999999",  // question number beyond any int
  };
  for (const char* line : damaged) {
    SCOPED_TRACE(line);
    writeFile(dir / "svs" / "blogas", line);
    const std::size_t before = messages.size();
    continueSaved("blogas");
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find(cp("sugadintas")), std::string::npos);
    EXPECT_TRUE(f().controls().startLabel.visible);
    EXPECT_EQ(st().RestoringGame, 0);
    EXPECT_EQ(st().RestorePending, 0);
    EXPECT_EQ(st().ContinuedGame, 0);
    EXPECT_EQ(static_cast<int>(st().RoundPoints), 0);
    EXPECT_EQ(static_cast<int>(st().Help1Left), 3);
    EXPECT_EQ(st().PointStep, 1);
    EXPECT_EQ(st().Cycle, 1);
    EXPECT_FALSE(f().controls().removeHelp.visible || f().controls().skipHelp.visible || f().controls().answerLabel1.visible ||
                 f().controls().answerLabel2.visible || f().controls().answerLabel3.visible);
  }
  // A file gone between listing and continuing is reported too.
  const std::size_t before = messages.size();
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    selectItem(win, "blogas");
    fs::remove(dir / "svs" / "blogas");
    app->click(win.Label2);
    EXPECT_TRUE(win.visible());
    app->click(win.Label3);
  });
  app->click(f().controls().continueLabel);
  EXPECT_EQ(messages.size(), before + 1);
  EXPECT_EQ(st().ContinuedGame, 0);
}

TEST_F(SavedGamesTest, ModesShowTheirOwnControls) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  writeFile(dir / "svs" / "vienas", "0101311110\r\n");
  writeFile(dir / "svs" / "su.plecinys", "0101311110\r\n");  // not a saved game: has an extension
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Label1.caption, game::SavedGamesWindow::ContinueTitle());
    EXPECT_EQ(win.list.items, std::vector<std::string>{"vienas"});
    EXPECT_TRUE(win.Label2.visible && win.Label3.visible && win.Label7.visible);
    EXPECT_FALSE(win.Label4.visible || win.Label5.visible || win.Label6.visible || win.Edit1.visible);
    EXPECT_EQ(win.left, f().left + f().width / 2 - 273 / 2);
    EXPECT_EQ(win.Shape7.brush, game->TableColour());
    EXPECT_EQ(win.list.background, game->ButtonColour());
    app->click(win.Label2);  // nothing selected: nothing happens
    EXPECT_TRUE(win.visible());
    app->click(win.Label3);
  });
  app->click(f().controls().continueLabel);
  EXPECT_TRUE(f().controls().startLabel.visible);

  pressStart();
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Label1.caption, game::SavedGamesWindow::SaveTitle());
    EXPECT_TRUE(win.Label4.visible && win.Label5.visible && win.Label6.visible && win.Edit1.visible);
    EXPECT_FALSE(win.Label2.visible);
    EXPECT_EQ(win.Edit1.background, game->FieldColour());
    app->click(win.Label3);
  });
  app->click(f().controls().saveLabel);
}

TEST_F(SavedGamesTest, TitlesKeepTheLetterFallback) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\nlt=0\r\n"});
  ASSERT_TRUE(startGame());
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Label1.caption, " [?] Testi issaugota zaidima");
    EXPECT_EQ(win.Label2.caption, "Testi");
    app->click(win.Label3);
  });
  app->click(f().controls().continueLabel);
  pressStart();
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_EQ(win.Label1.caption, " [?] Issaugoti zaidima");
    EXPECT_EQ(win.Label4.caption, "Issaugoti");
    app->click(win.Label3);
  });
  app->click(f().controls().saveLabel);
}

TEST_F(SavedGamesTest, DeleteRemovesTheSelectedGame) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  writeFile(dir / "svs" / "pirmas", "0101311110\r\n");
  writeFile(dir / "svs" / "antras", "0101311110\r\n");
  pressStart();
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    app->click(win.Label6);  // nothing selected
    EXPECT_EQ(win.list.items.size(), 2u);
    selectItem(win, "pirmas");
    app->click(win.Label6);
    EXPECT_EQ(win.list.items, std::vector<std::string>{"antras"});
    EXPECT_EQ(win.list.itemIndex, -1);
    app->click(win.Label3);
  });
  app->click(f().controls().saveLabel);
  EXPECT_FALSE(fs::exists(dir / "svs" / "pirmas"));
  EXPECT_TRUE(fs::exists(dir / "svs" / "antras"));
}

TEST_F(SavedGamesTest, MissingFolderIsCreated) {
  makeFolder({});
  fs::remove_all(dir / "svs");
  ASSERT_TRUE(startGame());
  whenLoadasShown([this](game::SavedGamesWindow& win) {
    EXPECT_TRUE(win.list.items.empty());
    app->click(win.Label3);
  });
  app->click(f().controls().continueLabel);
  EXPECT_TRUE(fs::is_directory(dir / "svs"));

  fs::remove_all(dir / "svs");
  pressStart();
  saveAs("Naujas");
  EXPECT_EQ(savedLine("Naujas").rfind("010131111", 0), 0u);
  EXPECT_EQ(savedLine("Naujas").substr(savedLine("Naujas").size() - 2), "\r\n");
  EXPECT_TRUE(messages.empty());
}

TEST_F(SavedGamesTest, UnusableFolderIsReportedAndNothingOpens) {
  makeFolder({});
  fs::remove_all(dir / "svs");
  writeFile(dir / "svs", "a file where the folder belongs");
  ASSERT_TRUE(startGame());
  app->click(f().controls().continueLabel);  // no window comes up, so no modal answer is needed
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(cp("aplanko")), std::string::npos);
  EXPECT_FALSE(w().visible());
}

}  // namespace
}  // namespace gametest
