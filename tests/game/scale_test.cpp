// The game at 2x and 3x: the scale from game.cfg, the Ctrl shortcuts and the picture they give.
#include "fixture.h"
#include "game/options_window.h"
#include "game/splash.h"

namespace gametest {
namespace {

const std::string kCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n";

TEST_F(GameTest, ScaleLineChoosesTheScaleAtStartAndBadValuesMeanAutomatic) {
  struct Case {
    int screenWidth, screenHeight;
    std::string line;
    int scale;
  };
  const Case cases[] = {
      {3840, 2160, "mastelis=2\r\n", 2}, {3840, 2160, "mastelis=3\r\n", 3},  {3840, 2160, "mastelis=1\r\n", 1},
      {3840, 2160, "mastelis=0\r\n", 3}, {3840, 2160, "mastelis=7\r\n", 3},  {3840, 2160, "mastelis=-2\r\n", 3},
      {3840, 2160, "mastelis=du\r\n", 3}, {3840, 2160, "", 3},                  {1920, 1080, "", 2},
      {1024, 768, "", 1},
      // A stored scale this screen cannot hold: the largest it can, and the line stays.
      {1024, 768, "mastelis=2\r\n", 1}, {1920, 1080, "mastelis=3\r\n", 2},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + " " + c.line;
    game.reset();
    app.reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    makeFolder({.gameCfg = kCfg + c.line});
    screenWidth = c.screenWidth;
    screenHeight = c.screenHeight;
    ASSERT_TRUE(startGame()) << what;
    EXPECT_EQ(app->scale(), c.scale) << what;
    EXPECT_TRUE(messages.empty()) << what;
    EXPECT_EQ(f().width, 640);  // still designed at 1x
    EXPECT_EQ(readFile(dir / "game.cfg"), kCfg + c.line) << what;
    // The whole window on the screen.
    EXPECT_GE(f().left, 0) << what;
    EXPECT_GE(f().top, 0) << what;
    EXPECT_LE(f().left + f().width, app->screenWidth()) << what;
    EXPECT_LE(f().top + f().height, app->screenHeight()) << what;
  }
}

TEST_F(GameTest, MainWindowAtTwiceIsTheOneXPictureDoubledWithItsSeeThroughCorners) {
  makeFolder({.gameCfg = kCfg + "mastelis=1\r\n"});
  screenWidth = 1920;
  screenHeight = 1080;
  ASSERT_TRUE(startGame());
  const core::Bitmap small = f().snapshot();
  app->keyDown(f(), 187, true);
  ASSERT_EQ(app->scale(), 2);
  const core::Bitmap big = f().presentedImage();
  ASSERT_EQ(big.width, 1280);
  ASSERT_EQ(big.height, 960);
  int differing = 0, seeThrough = 0;
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      differing += big.at(x, y) != small.at(x / 2, y / 2);
      seeThrough += big.at(x, y) == 0x00FF00u;
    }
  }
  EXPECT_EQ(differing, 0);
  // The default skin's rounded banner corners: each see-through pixel became four.
  int seeThroughSmall = 0;
  for (auto p : small.pixels) seeThroughSmall += p == 0x00FF00u;
  EXPECT_GT(seeThroughSmall, 0);
  EXPECT_EQ(seeThrough, 4 * seeThroughSmall);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {1279, 0}, {1278, 1}}) EXPECT_EQ(big.at(x, y), 0x00FF00u);
  screenshot("menu-2x");
}

TEST_F(GameTest, CtrlPlusAndMinusChangeTheScaleAtOnceAndStoreIt) {
  const std::string cfg = kCfg + "mastelis=1\r\n";
  makeFolder({.gameCfg = cfg});
  screenWidth = 3840;
  screenHeight = 2160;
  ASSERT_TRUE(startGame());
  ASSERT_EQ(app->scale(), 1);
  app->keyDown(f(), 187);  // without Ctrl: nothing
  EXPECT_EQ(app->scale(), 1);
  EXPECT_EQ(readFile(dir / "game.cfg"), cfg);

  struct Step {
    int vk;
    int scale;
  };
  // The main block's + and -, and the keypad's; a step past either end changes nothing.
  const Step steps[] = {{187, 2}, {107, 3}, {187, 3}, {189, 2}, {109, 1}, {189, 1}, {107, 2}};
  for (const auto& s : steps) {
    app->keyDown(f(), s.vk, true);
    app->keyUp(f(), s.vk, true);
    EXPECT_EQ(app->scale(), s.scale) << s.vk;
    EXPECT_EQ(game->cfg.Scale, s.scale);
    EXPECT_EQ(readFile(dir / "game.cfg"), kCfg + "mastelis=" + std::to_string(s.scale) + "\r\n");
    // The curtain still lies exactly over the main window, and the window is on the screen.
    EXPECT_EQ(game->splash->left, f().left);
    EXPECT_EQ(game->splash->top, f().top);
  }
  EXPECT_TRUE(messages.empty());

  // The options window's writer keeps the line, and the next start uses it.
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != game->options.get()) return false;
    app->click(game->options->Label4);
    return true;
  });
  app->click(f().controls().optionsLabel);
  EXPECT_EQ(readFile(dir / "game.cfg"), "rodyti_lnt=0\r\nskin=ProtoVartija\r\nmastelis=2\r\nalphablend=0\r\nlt=1\r\n");
  game.reset();
  app.reset();
  ASSERT_TRUE(startGame());
  EXPECT_EQ(app->scale(), 2);
}

TEST_F(GameTest, CtrlPlusStopsAtTheLargestScaleTheScreenHolds) {
  struct Case {
    int screenWidth, screenHeight;
    int largest;
  };
  for (const Case c : {Case{1024, 768, 1}, Case{1920, 1080, 2}, Case{1280, 1024, 1}}) {
    game.reset();
    app.reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cfg = kCfg + "mastelis=1\r\n";
    makeFolder({.gameCfg = cfg});
    screenWidth = c.screenWidth;
    screenHeight = c.screenHeight;
    ASSERT_TRUE(startGame());
    for (int i = 0; i < 3; ++i) {
      app->keyDown(f(), 187, true);
      app->keyUp(f(), 187, true);
    }
    EXPECT_EQ(app->scale(), c.largest) << c.screenWidth;
    EXPECT_EQ(readFile(dir / "game.cfg"), c.largest == 1 ? cfg : kCfg + "mastelis=2\r\n") << c.screenWidth;
    EXPECT_GE(f().left, 0);
    EXPECT_GE(f().top, 0);
    EXPECT_LE(f().left + f().width, app->screenWidth());
    EXPECT_LE(f().top + f().height, app->screenHeight());
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(GameTest, ScaleShortcutWithoutAGameCfgChangesTheScaleAndSaysTheFileIsMissing) {
  makeFolder({});
  screenWidth = 1920;
  screenHeight = 1080;
  ASSERT_TRUE(startGame());
  fs::remove(dir / "game.cfg");
  app->keyDown(f(), 189, true);
  EXPECT_EQ(app->scale(), 1);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "game.cfg"));
}

TEST_F(GameTest, ReleasingTheShortcutsKeyAnswersNothingEvenWhenItIsBound) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  game->cfg.KeyCodes[0] = 187;
  app->keyDown(f(), 187, true);
  app->keyUp(f(), 187, true);
  EXPECT_FALSE(f().controls().panel.visible) << "the shortcut's release picked answer 1";
  app->keyDown(f(), 187);
  app->keyUp(f(), 187);
  EXPECT_TRUE(f().controls().panel.visible);  // the bound key alone still answers
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameTest, CurtainCoversTheMainWindowAtEveryScale) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\nmastelis=2\r\n"});
  screenWidth = 3840;
  screenHeight = 2160;
  ASSERT_TRUE(startGame());
  game::SplashWindow& s = *game->splash;
  // The start-up fade: the splash lies over the main window, at the same scale and size.
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.left, f().left);
  EXPECT_EQ(s.top, f().top);
  EXPECT_EQ(s.presentedImage().width, f().presentedImage().width);
  app->advance(1000);
  EXPECT_FALSE(s.visible());
  // One step up while the menu is shown, then a game: the curtain closes over the window's place.
  app->keyDown(f(), 187, true);
  ASSERT_EQ(app->scale(), 3);
  app->click(f().controls().startLabel);
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.left, f().left);
  EXPECT_EQ(s.top, f().top);
  EXPECT_EQ(s.presentedImage().height, 480 * 3);
  app->advance(1000);
  EXPECT_FALSE(s.visible());
  EXPECT_TRUE(f().controls().backLabel.visible);
}

}  // namespace
}  // namespace gametest
