// The options window, the key capture window, keyboard play and the letter fallback over the
// captions, driven through the real windows, headless.
#include <functional>
#include <string>
#include <vector>

#include "core/cp1257.h"
#include "core/plain_letters.h"
#include "fixture.h"
#include "game/dialogs.h"
#include "game/exit_dialog.h"
#include "game/options_window.h"
#include "game/splash.h"

namespace gametest {
namespace {

using core::cp;

const std::string kKeyHeader =
    "# Faila \"key.cfg\" sugeneravo ProtoVartija\r\n"
    "# Prasome zemiau esanciose eilutese nieko nekeisti.\r\n"
    "# Ivykdzius pakeitimus, zaidimas gali neveikti\r\n";

std::string keyFile(const std::vector<std::string>& lines) {
  std::string s = kKeyHeader;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

const std::string kDefaultKeyFile = keyFile({"49", "50", "51", "84", "78"});

// The fixture's game.cfg with the options window's two lines moved to the end.
std::string gameCfgAfter(const std::string& alphablend, const std::string& lt) {
  return "rodyti_lnt=0\r\nskin=ProtoVartija\r\n" + alphablend + "\r\n" + lt + "\r\n";
}

class OptionsTest : public GameTest {
 protected:
  game::OptionsWindow& o() { return *game->options; }

  // Runs `body` on the options window the next time it is shown modally. The body must leave
  // the window through "Gerai", or the modal loop has nothing left to do.
  void answerOptions(std::function<void(game::OptionsWindow&)> body) {
    modalAnswers.push_back([this, body](ui::Form& form) {
      if (&form != game->options.get()) return false;
      body(*game->options);
      return true;
    });
  }
  // "Parametrai" on the main window's menu.
  void openOptions(std::function<void(game::OptionsWindow&)> body) {
    answerOptions(std::move(body));
    app->click(f().controls().optionsLabel);
  }
  // Clicks a key label and presses `vk` in the capture window that it opens.
  void chooseKey(ui::Label& keyLabel, int vk) {
    app->post([this, vk] { app->keyDown(*game->keyCapture, vk); });
    app->click(keyLabel);
  }
  std::vector<std::string> keyCaptions() {
    std::vector<std::string> out;
    for (ui::Label* l : o().keyLabels()) out.push_back(l->caption);
    return out;
  }
  void release(int vk) { app->keyUp(f(), vk); }
  // For a person to look at, next to the main window's pictures.
  void shoot(const ui::Form& form, const std::string& name) {
    const fs::path out = fs::path(PV_BUILD_DIR) / "screenshots";
    fs::create_directories(out);
    form.saveScreenshot((out / (name + ".bmp")).string());
  }
};

TEST_F(OptionsTest, FirstStartShowsOptionsBeforeTheMainWindowAndWritesDefaults) {
  makeFolder({.readme = false});
  bool mainHidden = false;
  answerOptions([&](game::OptionsWindow& opt) {
    mainHidden = !f().visible();
    EXPECT_FALSE(opt.Box1.checked);
    EXPECT_TRUE(opt.Box2.checked);
    EXPECT_EQ(keyCaptions(), (std::vector<std::string>{"1", "2", "3", "T", "N"}));
    shoot(opt, "options");
    app->click(opt.Label4);
  });
  ASSERT_TRUE(startGame());
  EXPECT_TRUE(modalAnswers.empty());
  EXPECT_TRUE(mainHidden);
  EXPECT_TRUE(f().visible());
  EXPECT_TRUE(fs::exists(dir / "skaityk.txt"));
  EXPECT_EQ(readFile(dir / "key.cfg"), kDefaultKeyFile);
  EXPECT_EQ(readFile(dir / "game.cfg"), gameCfgAfter("alphablend=0", "lt=1"));
  EXPECT_EQ(game->cfg.KeyCodes, (std::array<int, 5>{49, 50, 51, 84, 78}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsTest, NoKeyFileLeavesKeysUnboundUntilConfirmed) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  EXPECT_EQ(game->cfg.KeyCodes, (std::array<int, 5>{}));
  EXPECT_EQ(keyCaptions(), (std::vector<std::string>{"1", "2", "3", "T", "N"}));
  app->click(f().controls().startLabel);
  app->advance(1000);
  release(84);  // unbound: the start panel stays
  EXPECT_TRUE(f().inStartPanel());
  EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsTest, WholeGamePlayedWithKeys) {
  makeFolder({.keyCfg = kDefaultKeyFile});
  ASSERT_TRUE(startGame());
  const auto answerKey = [this](int n) { return 48 + n; };
  const auto pickAndConfirm = [&](int n) {
    release(answerKey(n));
    ASSERT_TRUE(f().inConfirmPanel());
    release(84);
    app->advance(3000);
  };
  const auto closeNoticeByEnter = [this](ui::Form& form) {
    if (&form != game->notice.get()) return false;
    app->keyDown(form, 13);
    return true;
  };

  app->click(f().controls().startLabel);  // the menu has no key
  app->advance(1000);
  release(78);  // "Ne" is not on the start panel
  ASSERT_TRUE(f().inStartPanel());
  release(84);
  ASSERT_TRUE(f().controls().answerLabel1.visible);

  // No takes back a chosen answer.
  release(answerKey(correctOfShown() % 3 + 1));
  ASSERT_TRUE(f().inConfirmPanel());
  release(78);
  EXPECT_FALSE(f().controls().panel.visible);

  for (int level = 1; level <= 2; ++level) {
    for (int q = 0; q < level; ++q) pickAndConfirm(correctOfShown());
    ASSERT_TRUE(f().inLevelPanel());
    release(84);
  }
  EXPECT_EQ(static_cast<int>(st().RoundPoints), 21);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L3");

  // The first wrong answer costs the skip help, the second ends the game.
  modalAnswers.push_back(closeNoticeByEnter);
  pickAndConfirm(correctOfShown() % 3 + 1);
  EXPECT_FALSE(f().controls().skipHelp.visible);
  modalAnswers.push_back(closeNoticeByEnter);
  int wrong = correctOfShown() % 3 + 1;
  if (!f().answerShown(wrong)) wrong = wrong % 3 + 1;
  pickAndConfirm(wrong);
  EXPECT_TRUE(modalAnswers.empty());
  EXPECT_EQ(st().GameOver, 1);
  EXPECT_EQ(f().controls().answerLabel1.caption, "Taip");

  release(answerKey(1));  // play again
  EXPECT_EQ(st().GameOver, 0);
  EXPECT_EQ(f().controls().questionLabel.caption.substr(0, 2), "L1");
}

TEST_F(OptionsTest, OneKeyForAnswerOneAndYes) {
  makeFolder({.keyCfg = kDefaultKeyFile});
  ASSERT_TRUE(startGame());
  openOptions([&](game::OptionsWindow& opt) {
    chooseKey(opt.Label10, 84);
    EXPECT_EQ(keyCaptions(), (std::vector<std::string>{"T", "2", "3", "T", "N"}));
    app->click(opt.Label4);
  });
  EXPECT_EQ(readFile(dir / "key.cfg"), keyFile({"84", "50", "51", "84", "78"}));

  // On the start panel one release starts the game, then picks answer 1 on the new screen.
  app->click(f().controls().startLabel);
  app->advance(1000);
  release(84);
  EXPECT_TRUE(f().inConfirmPanel());
  EXPECT_EQ(st().ChosenAnswer, 1);
}

TEST_F(OptionsTest, EqualKeyInTheGroupIsClearedAndUnbound) {
  makeFolder({.keyCfg = kDefaultKeyFile});
  ASSERT_TRUE(startGame());
  openOptions([&](game::OptionsWindow& opt) {
    chooseKey(opt.Label10, 50);
    chooseKey(opt.Label18, 84);
    EXPECT_EQ(keyCaptions(), (std::vector<std::string>{"2", "", "3", "", "T"}));
    app->click(opt.Label4);
  });
  EXPECT_EQ(game->cfg.KeyCodes, (std::array<int, 5>{50, 0, 51, 0, 84}));
  EXPECT_EQ(readFile(dir / "key.cfg"), keyFile({"50", "0", "51", "0", "84"}));

  // Shown again: the same ticks and names; "Pagrindiniai parametrai" puts the defaults back.
  openOptions([&](game::OptionsWindow& opt) {
    EXPECT_EQ(keyCaptions(), (std::vector<std::string>{"2", "", "3", "", "T"}));
    app->click(opt.Box1);
    app->click(opt.Box2);
    app->click(opt.Label5);
    EXPECT_FALSE(opt.Box1.checked);
    EXPECT_TRUE(opt.Box2.checked);
    app->click(opt.Label4);
  });
  EXPECT_EQ(readFile(dir / "key.cfg"), kDefaultKeyFile);
  EXPECT_EQ(readFile(dir / "game.cfg"), gameCfgAfter("alphablend=0", "lt=1"));
  EXPECT_TRUE(restarts.empty());
}

TEST_F(OptionsTest, CaptureWindowWaitsForANamedKeyNearThePointer) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  openOptions([&](game::OptionsWindow& opt) {
    game::KeyCaptureWindow& k = *game->keyCapture;
    app->post([&] {
      EXPECT_EQ(k.left, opt.left + opt.Label15.left + opt.Label15.width / 2 - 95);
      EXPECT_EQ(k.top, opt.top + opt.Label15.top + opt.Label15.height / 2 - 35);
      EXPECT_EQ(k.width, 225);
      EXPECT_EQ(k.height, 49);
      shoot(k, "key-capture");
      app->keyDown(k, 108);  // the keypad's separator has no name
      EXPECT_TRUE(k.visible());
      EXPECT_EQ(k.capturedKeyName(), "");
      app->typeChar(k, 'q');
      app->requestClose(k);
      EXPECT_TRUE(k.visible());
      app->keyDown(k, 111);
      EXPECT_FALSE(k.visible());
    });
    app->click(opt.Label15);
    EXPECT_EQ(opt.Label15.caption, "mini: /");
    EXPECT_EQ(game->keyCapture->capturedKeyName(), "mini: /");
    app->requestClose(opt);  // only "Gerai" leaves the options window
    EXPECT_TRUE(opt.visible());
    app->click(opt.Label4);
  });
  EXPECT_EQ(game->cfg.KeyCodes[2], 111);
}

TEST_F(OptionsTest, DamagedKeyFileKeepsWhatWasReadBeforeTheFault) {
  struct Case {
    std::string file;
    std::array<int, 5> codes;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {keyFile({"65", "x", "51", "84", "78"}), {65, 0, 0, 0, 0}, {"A", "2", "3", "T", "N"}},
      {keyFile({"49", "50"}), {49, 50, 0, 0, 0}, {"1", "2", "3", "T", "N"}},
      {"", {0, 0, 0, 0, 0}, {"1", "2", "3", "T", "N"}},
      {std::string(70000, '\xff'), {0, 0, 0, 0, 0}, {"1", "2", "3", "T", "N"}},
      // A code without a name shows empty but stays in force until the window is confirmed.
      {keyFile({"108", "50", "51", "-5", "99999999999"}), {108, 50, 51, -5, 0}, {"", "2", "3", "", "N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 200));
    game.reset();
    app.reset();
    messages.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    makeFolder({});
    writeFile(dir / "key.cfg", c.file);
    ASSERT_TRUE(startGame());
    EXPECT_EQ(game->cfg.KeyCodes, c.codes);
    EXPECT_EQ(keyCaptions(), c.captions);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(f().visible());
  }
}

TEST_F(OptionsTest, UnnamedCodeIsUnboundOnConfirm) {
  makeFolder({.keyCfg = keyFile({"108", "50", "51", "84", "78"})});
  ASSERT_TRUE(startGame());
  EXPECT_EQ(game->cfg.KeyCodes[0], 108);
  EXPECT_TRUE(messages.empty());
  openOptions([&](game::OptionsWindow& opt) { app->click(opt.Label4); });
  EXPECT_EQ(game->cfg.KeyCodes[0], 0);
  EXPECT_EQ(readFile(dir / "key.cfg"), keyFile({"0", "50", "51", "84", "78"}));
}

// "Gerai" is the only way out, so a game.cfg that cannot be rewritten is told and the window
// still closes, with the choices in force for this run and key.cfg written as usual.
TEST_F(OptionsTest, MissingGameCfgAtGeraiIsToldAndTheChoicesHoldForThisRun) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  bool closed = false;
  openOptions([&](game::OptionsWindow& opt) {
    fs::remove(dir / "game.cfg");
    app->click(opt.Box1);
    app->click(opt.Box2);
    app->click(opt.Label4);
    closed = !opt.visible();
    if (!closed) opt.hide();
  });
  EXPECT_TRUE(closed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("game.cfg"), std::string::npos);
  EXPECT_EQ(game->cfg.AlphaBlendOn, 1);
  EXPECT_EQ(game->cfg.LettersOn, 0);
  EXPECT_EQ(f().controls().startLabel.caption, "Pradeti zaidima");
  EXPECT_FALSE(fs::exists(dir / "game.cfg"));
  EXPECT_EQ(readFile(dir / "key.cfg"), kDefaultKeyFile);
}

TEST_F(OptionsTest, FadesTakeEffectAtOnce) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  f().setPosition(40, 30);
  openOptions([&](game::OptionsWindow& opt) {
    app->click(opt.Box1);
    app->click(opt.Label4);
  });
  EXPECT_EQ(game->cfg.AlphaBlendOn, 1);
  EXPECT_EQ(readFile(dir / "game.cfg"), gameCfgAfter("alphablend=1", "lt=1"));
  game::SplashWindow& s = *game->splash;
  EXPECT_FALSE(s.visible());
  EXPECT_TRUE(s.alphaBlend);
  EXPECT_EQ(s.alphaBlendValue, 255);
  EXPECT_EQ(s.left, 40);
  EXPECT_EQ(s.top, 30);
  app->click(f().controls().startLabel);  // the curtain closes over the menu
  EXPECT_TRUE(s.visible());
}

TEST_F(OptionsTest, LettersOffStripsTheCoveredCaptionsAtOnce) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  const std::string letters = cp("Radziu \"ą č ę\"");
  openOptions([&](game::OptionsWindow& opt) {
    app->click(opt.Box2);
    app->click(opt.Label4);
  });
  EXPECT_EQ(game->cfg.LettersOn, 0);
  EXPECT_EQ(readFile(dir / "game.cfg"), gameCfgAfter("alphablend=0", "lt=0"));
  EXPECT_TRUE(restarts.empty());
  // Covered.
  EXPECT_EQ(f().controls().startLabel.caption, "Pradeti zaidima");
  EXPECT_EQ(o().Label7.caption, "Zaidimo valdymas klaviatura");
  EXPECT_EQ(o().Label1.caption, " [?] Parametru nustatymai");
  EXPECT_EQ(o().Label12.caption, "Taip / Testi:");
  EXPECT_EQ(game->exitDialog->Memo1.lines[0], "Jus zaidziate ProtoVartija 2.04 versija.");
  EXPECT_EQ(game->exitDialog->Label6.caption, "Issaugoti zaidima");
  EXPECT_EQ(game->exhaustedNotice->nbox1.caption, "Daugiau nerodyk sios zinutes");
  EXPECT_EQ(st().NextCycleQuestion.substr(0, 20), "Jus i visus klausimu");
  // Not covered.
  EXPECT_EQ(o().Label3.caption.substr(0, letters.size()), letters);
  EXPECT_EQ(game->keyCapture->Label1.caption, cp(" [?] Klavišo pasirinkimas"));
  EXPECT_EQ(game->keyCapture->Label2.caption, cp("Paspauskite norimą klaviatūros klavišą"));
  // Texts put up during play follow the setting from now on.
  app->click(f().controls().startLabel);
  app->advance(1000);
  EXPECT_EQ(f().controls().yesLabel.caption, "Pradeti zaidima");
}

TEST_F(OptionsTest, UntickedBoxWithLettersShownStripsThem) {
  // "lt=2" shows the letters but leaves the box unticked; confirming it means letters off.
  makeFolder({.gameCfg = "lt=2\r\n"});
  ASSERT_TRUE(startGame());
  EXPECT_EQ(f().controls().startLabel.caption, cp("Pradėti žaidimą"));
  openOptions([&](game::OptionsWindow& opt) {
    EXPECT_FALSE(opt.Box2.checked);
    app->click(opt.Label4);
  });
  EXPECT_EQ(f().controls().startLabel.caption, "Pradeti zaidima");
  EXPECT_TRUE(restarts.empty());
}

TEST_F(OptionsTest, LettersOffFromStartAndBackOnRestarts) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\nlt=0\r\n"});
  ASSERT_TRUE(startGame());
  EXPECT_EQ(f().controls().startLabel.caption, "Pradeti zaidima");
  EXPECT_EQ(f().controls().backLabel.caption, "Grizti");
  EXPECT_EQ(o().Label7.caption, "Zaidimo valdymas klaviatura");
  EXPECT_FALSE(o().Box2.checked);
  EXPECT_THROW(openOptions([&](game::OptionsWindow& opt) {
                 app->click(opt.Box2);
                 app->click(opt.Label4);
               }),
               ui::ProgramEnd);
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0], dir.string());
  EXPECT_EQ(readFile(dir / "game.cfg"), gameCfgAfter("alphablend=0", "lt=1"));
  EXPECT_EQ(readFile(dir / "key.cfg"), kDefaultKeyFile);
}

TEST_F(OptionsTest, UnwritableKeyFileIsToldAndTheLettersStillComeBack) {
  makeFolder({.gameCfg = "lt=0\r\n"});
  fs::create_directories(dir / "key.cfg");  // a folder where the file should go
  ASSERT_TRUE(startGame());
  // The restart ends this run, so the window never stays open.
  EXPECT_THROW(openOptions([&](game::OptionsWindow& opt) {
                 app->click(opt.Box2);
                 app->click(opt.Label4);
               }),
               ui::ProgramEnd);
  EXPECT_FALSE(o().visible());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("key.cfg"), std::string::npos);
  EXPECT_EQ(readFile(dir / "game.cfg"), "alphablend=0\r\nlt=1\r\n");
  EXPECT_EQ(game->cfg.KeyCodes, (std::array<int, 5>{49, 50, 51, 84, 78}));
  EXPECT_EQ(restarts.size(), 1u);
}

}  // namespace
}  // namespace gametest
