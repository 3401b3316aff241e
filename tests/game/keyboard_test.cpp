// Keys beyond the five bindings: Escape answers a window as its cancel or close button does,
// Enter presses its default button (and saves in the save window); the key's release then
// reaches no other window. An answer picked by key glows while the confirm panel asks.
#include "core/cp1257.h"
#include "fixture.h"
#include "game/best_results_window.h"
#include "game/credits_window.h"
#include "game/dialogs.h"
#include "game/exit_dialog.h"
#include "game/options_window.h"
#include "game/result_window.h"
#include "game/saved_games_window.h"
#include "game/skin_window.h"

namespace gametest {
namespace {

constexpr int kEnter = 13, kEscape = 27;

// Presses and releases a key on a window, as the keyboard does.
void press(ui::App& app, ui::Form& form, int vk) {
  app.keyDown(form, vk);
  if (form.visible()) app.keyUp(form, vk);
}

TEST_F(GameTest, EscapeAndEnterAnswerTheModalWindowsAsTheirButtonsDo) {
  makeFolder({.keyCfg = "#\r\n#\r\n#\r\n49\r\n50\r\n51\r\n84\r\n78\r\n"});
  ASSERT_TRUE(startGame());
  struct Case {
    const char* what;
    std::function<void()> open;  // opens the window; the answer below runs while it is up
    ui::Form* window;
    int key;
    std::function<void()> after;  // what its button would have done
  };
  const std::string cfg = readFile(dir / "game.cfg");
  const Case cases[] = {
      {"skin window, Escape: nothing chosen", [&] { app->click(f().controls().skinLabel); }, game->skinWindow.get(), kEscape,
       [&] { EXPECT_EQ(readFile(dir / "game.cfg"), cfg); }},
      {"skin window, Enter: the chosen skin", [&] { app->click(f().controls().skinLabel); }, game->skinWindow.get(), kEnter,
       [&] { EXPECT_NE(readFile(dir / "game.cfg").find("skin=ProtoVartija"), std::string::npos); }},
      {"credits, Escape", [&] { app->click(f().controls().aboutLabel); }, game->credits.get(), kEscape, [] {}},
      {"credits, Enter", [&] { app->click(f().controls().aboutLabel); }, game->credits.get(), kEnter, [] {}},
      {"exit question, Escape: the game goes on", [&] { app->requestClose(f()); }, game->exitDialog.get(), kEscape,
       [&] { EXPECT_TRUE(f().visible()); }},
      {"options, Enter: Gerai writes the keys", [&] { app->click(f().controls().optionsLabel); }, game->options.get(), kEnter,
       [&] { EXPECT_TRUE(fs::exists(dir / "key.cfg")); }},
      {"yes/no question, Enter: Taip",
       [&] { EXPECT_TRUE(game->yesNo->AskYesNo("?")); }, game->yesNo.get(), kEnter, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "key.cfg");
    bool answered = false;
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != c.window) return false;
      answered = true;
      press(*app, form, c.key);
      EXPECT_FALSE(form.visible());
      if (form.visible()) form.hide();
      return true;
    });
    c.open();
    EXPECT_TRUE(answered);
    c.after();
    EXPECT_TRUE(messages.empty()) << core::toUtf8(messages.front());
  }
}

TEST_F(GameTest, EnterSavesInTheSaveWindowAndEscapeCancelsIt) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  for (int key : {kEscape, kEnter}) {
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != game->savedGames.get()) return false;
      game->savedGames->Edit1.text = "Klaviatura";
      press(*app, form, key);
      return true;
    });
    app->click(f().controls().saveLabel);
    EXPECT_FALSE(game->savedGames->visible());
    EXPECT_EQ(fs::exists(dir / "svs" / "Klaviatura"), key == kEnter) << key;
  }
}

TEST_F(GameTest, EscapeClosesTheResultsTableAndTheResultEntryAsTheirButtonsDo) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  app->click(f().controls().bestResultsLabel);
  ASSERT_TRUE(game->bestResults->visible());
  press(*app, *game->bestResults, kEscape);
  EXPECT_FALSE(game->bestResults->visible());

  const std::string pl = readFile(dir / "user" / "pl.us");
  st().TotalScore = st().RoundPoints = 4321;
  st().Cycle = 1;
  for (int key : {kEscape, kEnter}) {
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != game->resultEntry.get()) return false;
      game->resultEntry->zaidejas.text = "Ona";
      press(*app, form, key);
      EXPECT_FALSE(form.visible());
      return true;
    });
    game->bestResults->CheckBestResult();
    EXPECT_EQ(readFile(dir / "user" / "pl.us") == pl, key == kEscape) << key;
  }
  EXPECT_NE(readFile(dir / "user" / "pl.us").find("Ona"), std::string::npos);
}

// Enter bound to "Taip / Tęsti": answering a question with it must not also press the panel's
// button when the key comes up over the main window.
TEST_F(GameTest, TheReleaseOfAKeyThatAnsweredADialogReachesNoOtherWindow) {
  makeFolder({.keyCfg = "#\r\n#\r\n#\r\n49\r\n50\r\n51\r\n13\r\n78\r\n"});
  ASSERT_TRUE(startGame());
  app->click(f().controls().startLabel);
  app->advance(1000);
  ASSERT_TRUE(f().inStartPanel());
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != game->yesNo.get()) return false;
    app->keyDown(form, kEnter);
    return true;
  });
  EXPECT_TRUE(game->yesNo->AskYesNo("?"));
  app->keyUp(f(), kEnter);  // the dialog is gone: the release lands on the main window
  EXPECT_TRUE(f().inStartPanel());  // still waiting for its own press
  app->keyDown(f(), kEnter);
  app->keyUp(f(), kEnter);
  EXPECT_FALSE(f().inStartPanel());
}

TEST_F(GameTest, AnAnswerPickedByKeyGlowsWhileTheConfirmPanelAsks) {
  makeFolder({.keyCfg = "#\r\n#\r\n#\r\n49\r\n50\r\n51\r\n84\r\n78\r\n"});
  ASSERT_TRUE(startGame());
  pressStart();
  app->mouseMove(f().controls().answerLabel1);  // the mouse rests on answer 1 ...
  app->advance(500);
  app->keyDown(f(), 50);  // ... and the player picks answer 2 by key
  app->keyUp(f(), 50);
  ASSERT_TRUE(f().inConfirmPanel());
  EXPECT_EQ(st().ChosenAnswer, 2);
  app->advance(500);
  EXPECT_EQ(f().controls().answerLabel2.font.colour, ui::rgb(255, 208, 87));
  EXPECT_EQ(f().controls().answerLabel1.font.colour, game::kBaseTextColour);
  EXPECT_EQ(f().controls().answerLabel3.font.colour, game::kBaseTextColour);
}

// Escape or a close request leaves the yes/no question as "Ne" does, whatever an earlier
// question was answered: the next cycle is not begun and no page is opened unasked.
TEST_F(GameTest, EscapeOrClosingTheYesNoQuestionAnswersNe) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  game::YesNoDialog& d = *game->yesNo;
  const std::function<void(ui::Form&)> leaves[] = {
      [&](ui::Form& form) { press(*app, form, kEscape); },
      [&](ui::Form& form) { app->requestClose(form); },
  };
  for (const auto& leave : leaves) {
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != &d) return false;
      app->click(d.yes.label);
      return true;
    });
    ASSERT_TRUE(d.AskYesNo("?"));
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != &d) return false;
      leave(form);
      EXPECT_FALSE(form.visible());
      if (form.visible()) form.hide();
      return true;
    });
    EXPECT_FALSE(d.AskYesNo("?"));
  }
}

// The answer key that starts a new game after a lost one picks nothing in the new game: no
// answer of the new question may look picked.
TEST_F(GameTest, TheKeyThatStartsANewGameLeavesNoAnswerLookingPicked) {
  makeFolder({.keyCfg = "#\r\n#\r\n#\r\n49\r\n50\r\n51\r\n84\r\n78\r\n"});
  ASSERT_TRUE(startGame());
  pressStart();
  const auto closeNotice = [this](ui::Form& form) {
    if (&form != game->notice.get()) return false;
    press(*app, form, kEnter);
    return true;
  };
  modalAnswers.push_back(closeNotice);
  answerWrong();  // costs the skip help
  modalAnswers.push_back(closeNotice);
  int wrong = correctOfShown() % 3 + 1;
  if (!f().answerShown(wrong)) wrong = wrong % 3 + 1;
  answer(wrong);
  ASSERT_EQ(st().GameOver, 1);
  app->keyDown(f(), 49);  // "Taip" to a new game
  app->keyUp(f(), 49);
  ASSERT_FALSE(st().GameOver);
  app->advance(1000);
  ASSERT_TRUE(f().controls().answerLabel1.visible);
  ASSERT_FALSE(f().controls().panel.visible);
  for (ui::Label* l : {&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3})
    EXPECT_EQ(l->font.colour, game::kBaseTextColour) << l->caption;
}

}  // namespace
}  // namespace gametest
