// The game's message windows and the start-up's reading of game.cfg.
#include "core/cp1257.h"
#include "fixture.h"
#include "game/dialogs.h"
#include "game/main_window.h"
#include "game/saved_games_window.h"

namespace gametest {
namespace {

TEST_F(GameTest, AskYesNoBothWaysPutsTheStandingTextBack) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  game::YesNoDialog& d = *game->yesNo;
  for (const bool yes : {true, false}) {
    std::string shown;
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != &d) return false;
      shown = d.Label2.caption;
      app->click(yes ? d.Label4 : d.Label3);
      return true;
    });
    EXPECT_EQ(d.AskYesNo("Klausimas?"), yes);
    EXPECT_EQ(shown, "Klausimas?");
    EXPECT_EQ(d.Label2.caption, "Klaida. Prasome perinstaliuoti ProtoVartija!");
  }
}

// Every window the game opens over the main window stands centred over it the first time it is
// shown, wherever the player has put the main window, whether or not its caller places it.
TEST_F(GameTest, EveryDialogStandsCentredOverTheMainWindowAtItsFirstShowing) {
  struct Showing {
    const char* what;
    std::function<void()> open;
  };
  // Closes whatever modal window comes up, after noting where it stands.
  struct Place {
    std::string form;
    int left, top, expectedLeft, expectedTop;
  };
  std::vector<Place> places;
  auto noteAndClose = [&](ui::Form& form) {
    const auto& m = f();
    places.push_back({form.name(), form.left, form.top, m.left + m.width / 2 - form.width / 2,
                      m.top + m.height / 2 - form.height / 2});
    form.hide();
  };
  const std::vector<Showing> showings = {
      {"the overwrite question",
       [&] {
         pressStart();
         for (int round = 0; round < 2; ++round) {
           modalAnswers.push_back([&](ui::Form& form) {
             if (&form != game->savedGames.get()) return false;
             app->click(game->savedGames->Label4);
             if (game->savedGames->visible()) game->savedGames->hide();
             return true;
           });
           if (round == 1)
             modalAnswers.push_back([&](ui::Form& form) {
               if (&form != game->yesNo.get()) return false;
               noteAndClose(form);
               return true;
             });
           app->click(f().controls().saveLabel);
         }
       }},
      {"a yes/no question", [&] {
         modalAnswers.push_back([&](ui::Form& form) { return noteAndClose(form), true; });
         game->yesNo->AskYesNo(st().NextCycleQuestion);
       }},
      {"the correct answer after a lost game", [&] {
         modalAnswers.push_back([&](ui::Form& form) { return noteAndClose(form), true; });
         game->notice->showWith("Neteisingai.", "Gerai");
       }},
      {"the exit question on a close request", [&] {
         modalAnswers.push_back([&](ui::Form& form) { return noteAndClose(form), true; });
         app->requestClose(f());
       }},
      {"the options", [&] {
         modalAnswers.push_back([&](ui::Form& form) {
           noteAndClose(form);
           return true;
         });
         app->click(f().controls().optionsLabel);
       }},
  };
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{13, 7}, {301, 250}}) {
    for (const Showing& s : showings) {
      SCOPED_TRACE(std::string(s.what) + " with the main window at " + std::to_string(x) + "," + std::to_string(y));
      game.reset();
      app.reset();
      fs::remove_all(dir);
      makeFolder({});
      ASSERT_TRUE(startGame());
      f().setPosition(x, y);
      places.clear();
      s.open();
      ASSERT_FALSE(places.empty()) << "no window came up";
      const Place& p = places.back();
      EXPECT_EQ(p.left, p.expectedLeft) << p.form;
      EXPECT_EQ(p.top, p.expectedTop) << p.form;
    }
  }
}

TEST_F(GameTest, NoticeClosesOnEnterOnly) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  game::NoticeDialog& n = *game->notice;
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != &n) return false;
    app->typeChar(n, 27);  // Escape
    app->typeChar(n, 'g');
    app->keyUp(n, 27);
    EXPECT_TRUE(n.visible());
    app->typeChar(n, 13);
    EXPECT_FALSE(n.visible());
    return true;
  });
  n.showModal();
  EXPECT_FALSE(n.visible());
}

TEST_F(GameTest, ExhaustedNoticeWritesItsSettingLast) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n"});
  ASSERT_TRUE(startGame());
  game::QuestionsExhaustedNotice& n = *game->exhaustedNotice;
  n.show();
  app->click(n.nbox1);
  app->click(n.Label4);
  EXPECT_EQ(readFile(dir / "game.cfg"), "skin=ProtoVartija\r\nalphablend=0\r\nrodyti_lnt=1\r\n");
  EXPECT_EQ(st().ExhaustNoticeShown, 1);
  EXPECT_FALSE(n.visible());
}

TEST_F(GameTest, ExhaustedNoticeWithoutGameCfgStaysOpen) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  fs::remove(dir / "game.cfg");
  game::QuestionsExhaustedNotice& n = *game->exhaustedNotice;
  n.show();
  app->click(n.Label4);
  EXPECT_TRUE(n.visible());
  EXPECT_EQ(messages.size(), 1u);  // the error box
  EXPECT_FALSE(fs::exists(dir / "game.cfg"));
}

struct CfgCase {
  const char* name;
  std::string content;  // "-" for no file
  int alphaBlend, noticeOff, letters;
  std::string skin;
  bool errorBox;
};

void PrintTo(const CfgCase& c, std::ostream* os) { *os << c.name; }

class GameCfgAtStartUp : public GameTest, public ::testing::WithParamInterface<CfgCase> {};

TEST_P(GameCfgAtStartUp, ReadsWhatItCanAndGoesOn) {
  const CfgCase& c = GetParam();
  makeFolder({});
  if (c.content == "-") {
    fs::remove(dir / "game.cfg");
  } else {
    writeFile(dir / "game.cfg", c.content);
  }
  ASSERT_TRUE(startGame());
  EXPECT_EQ(game->cfg.AlphaBlendOn, c.alphaBlend);
  EXPECT_EQ(game->cfg.ExhaustedNoticeOff, c.noticeOff);
  EXPECT_EQ(game->cfg.LettersOn, c.letters);
  EXPECT_EQ(game->cfg.SkinName, c.skin);
  EXPECT_EQ(messages.size(), c.errorBox ? 1u : 0u);
  // A failed read ends the creation handler there: the question count is not taken.
  EXPECT_EQ(f().controls().questionCountLabel.caption == core::cp("Klausimai: nerasta"), c.errorBox);
  EXPECT_TRUE(f().visible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameCfgAtStartUp,
    ::testing::Values(
        CfgCase{"ThreeLines", "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n", 0, 0, 1, "ProtoVartija", false},
        CfgCase{"Empty", "", 0, 1, 1, "ProtoVartija", false},
        CfgCase{"Missing", "-", 0, 1, 1, "ProtoVartija", true},
        CfgCase{"ColonSeparator", "alphablend:1\r\n", 1, 1, 1, "ProtoVartija", false},
        CfgCase{"CapitalKeyIgnored", "Alphablend=1\r\n", 0, 1, 1, "ProtoVartija", false},
        CfgCase{"LastSkinWins", "skin=A\nskin=ProtoVartija\n", 0, 1, 1, "ProtoVartija", false},
        CfgCase{"NonDigitValue", "rodyti_lnt=0\r\nalphablend=x\r\n", 0, 0, 1, "ProtoVartija", true},
        CfgCase{"ShortKeyLine", "lt\r\n", 0, 1, 1, "ProtoVartija", true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gametest
