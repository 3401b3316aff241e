// The look: the splash and the curtain's fades, skins, the see-through colour and the exit dialog.
#include "core/cp1257.h"
#include "core/files.h"
#include "fixture.h"
#include "game/dialogs.h"
#include "game/exit_dialog.h"
#include "game/skin_window.h"
#include "game/splash.h"

namespace gametest {
namespace {

const std::string kFadesOn = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\n";

// Opacities seen at each tick of `timer` until it stops.
std::vector<int> opacitiesUntilStopped(ui::App& app, game::SplashWindow& s, const ui::Timer& timer) {
  std::vector<int> seen;
  const int step = timer.interval();
  for (int i = 0; i < 40 && timer.running(); ++i) {
    app.advance(static_cast<std::uint64_t>(step));
    seen.push_back(s.visible() ? s.alphaBlendValue : -1);
  }
  return seen;
}

TEST_F(GameTest, StartUpFadeOutWithFadesOn) {
  makeFolder({.gameCfg = kFadesOn});
  ASSERT_TRUE(startGame());
  game::SplashWindow& s = *game->splash;
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.Kraunasi.caption, "Kraunasi....");
  EXPECT_EQ(s.Timer1.interval(), 50);
  EXPECT_EQ(opacitiesUntilStopped(*app, s, s.Timer1),
            (std::vector<int>{225, 195, 165, 135, 105, 75, 45, 15, -1}));
}

TEST_F(GameTest, NoSplashWithFadesOff) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  EXPECT_FALSE(game->splash->visible());
  app->click(f().controls().startLabel);
  EXPECT_TRUE(f().controls().panel.visible);  // the game screen at once
}

TEST_F(GameTest, CurtainClosesBuildsTheGameAndOpens) {
  makeFolder({.gameCfg = kFadesOn});
  ASSERT_TRUE(startGame());
  game::SplashWindow& s = *game->splash;
  app->advance(1000);
  ASSERT_FALSE(s.visible());
  app->click(f().controls().startLabel);
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.alphaBlendValue, 0);
  EXPECT_FALSE(f().controls().panel.visible);
  EXPECT_EQ(opacitiesUntilStopped(*app, s, f().controls().curtainTimer),
            (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240, 255}));
  EXPECT_TRUE(f().controls().panel.visible);  // built behind the opaque curtain
  EXPECT_EQ(s.Timer1.interval(), 30);
  EXPECT_EQ(opacitiesUntilStopped(*app, s, s.Timer1),
            (std::vector<int>{225, 195, 165, 135, 105, 75, 45, 15, -1}));
  // Back to the menu: the curtain opens at 20 ms steps.
  app->click(f().controls().yesLabel);
  app->click(f().controls().backLabel);
  opacitiesUntilStopped(*app, s, f().controls().curtainTimer);
  EXPECT_TRUE(f().controls().startLabel.visible);
  EXPECT_EQ(s.Timer1.interval(), 20);
}

TEST_F(GameTest, PureGreenIsSeeThroughInThePaintedWindow) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  ASSERT_TRUE(f().transparentColorKey.has_value());
  const core::Bitmap shot = f().snapshot();
  // The default skin rounds the banner's top corners with the key colour.
  EXPECT_EQ(shot.at(0, 0), 0x00FF00u);
  EXPECT_EQ(shot.at(639, 0), 0x00FF00u);
  // The body is the table colour.
  EXPECT_EQ(shot.at(320, 300), 0x0B324Bu);
  // The curtain paints the same banner over the window: its corners are see-through as well,
  // or every fade would show them in green.
  const game::SplashWindow& s = *game->splash;
  EXPECT_EQ(s.snapshot().at(0, 0), 0x00FF00u);
  EXPECT_EQ(s.transparentColorKey, f().transparentColorKey);
}

TEST_F(GameTest, SkinWindowListsAndAppliesFileSkins) {
  makeFolder({});
  const fs::path built = fs::path(PV_BUILD_DIR) / "game" / "skins";
  ASSERT_TRUE(fs::exists(built)) << "the assembled game folder has no skins";
  fs::copy(built, dir / "skins", fs::copy_options::recursive);
  fs::create_directories(dir / "skins" / "Tuscias");  // no aplinka.txt: not offered
  ASSERT_TRUE(startGame());
  game::SkinWindow& w = *game->skinWindow;
  EXPECT_EQ(w.skinb.items, (std::vector<std::string>{"Gintaras", "Miskas", "ProtoVartija"}));
  const auto defaultBanner = f().controls().bannerPicture.picture;
  const auto defaultRight = f().controls().rightBanner.picture;
  for (const std::string name : {"Gintaras", "Miskas", "ProtoVartija"}) {
    modalAnswers.push_back([&, name](ui::Form& form) {
      if (&form != &w) return false;
      w.skinb.itemIndex = static_cast<int>(std::find(w.skinb.items.begin(), w.skinb.items.end(), name) -
                                           w.skinb.items.begin());
      app->click(w.Label4);
      return true;
    });
    app->click(f().controls().skinLabel);
    EXPECT_EQ(game->cfg.SkinName, name);
    const std::string cfg = readFile(dir / "game.cfg");
    EXPECT_EQ(cfg.substr(cfg.size() - name.size() - 7), "skin=" + name + "\r\n");
    if (name != "ProtoVartija") {
      EXPECT_NE(f().controls().bannerPicture.picture, defaultBanner);
      EXPECT_EQ(f().controls().bannerPicture.picture, game->splash->image1.picture);
      EXPECT_EQ(f().controls().rightBanner.picture, defaultRight);  // file skins keep the library's banners
    }
    screenshot("menu-skin-" + name);
    app->click(f().controls().startLabel);
    screenshot("game-skin-" + name);
    app->click(f().controls().backLabel);
  }
  EXPECT_NE(f().controls().bannerPicture.picture, nullptr);
}

// An installed game: the program lies in a folder of its own and the player's game folder
// reaches the skins through links. The skin's colours come from beside the program when it has
// them there, else from the skin in the game folder (a skin the player added, too).
TEST_F(GameTest, SkinColoursComeFromTheProgramFolderElseFromTheGameFolder) {
  const fs::path built = fs::path(PV_BUILD_DIR) / "game" / "skins" / "Gintaras";
  ASSERT_TRUE(fs::exists(built)) << "the assembled game folder has no skins";
  programDir = dir.string() + "-program";
  for (const bool besideProgram : {false, true}) {
    SCOPED_TRACE(besideProgram);
    fs::remove_all(dir);
    fs::remove_all(programDir);
    fs::create_directories(programDir);
    makeFolder({.gameCfg = "skin=Gintaras\r\n"});
    fs::create_directories(dir / "skins");
    fs::create_directory_symlink(built, dir / "skins" / "Gintaras");
    if (besideProgram) {
      writeFile(programDir / "skins" / "Gintaras" / "spalvos.txt", "[Lenteles]\r\nRed=1\r\nGreen=2\r\nBlue=3\r\n");
    }
    ASSERT_TRUE(startGame());
    EXPECT_EQ(game->cfg.SkinName, "Gintaras");
    // Gintaras's table is (46, 28, 12); the file beside the program says (1, 2, 3).
    EXPECT_EQ(game->colours.table(), besideProgram ? 0x010203u : 0x2E1C0Cu);
    game.reset();
    app.reset();
  }
  fs::remove_all(programDir);
}

TEST_F(GameTest, SkinNameThatIsNoFolderFallsBackToTheDefault) {
  makeFolder({.gameCfg = "skin=../../etc\r\n"});
  ASSERT_TRUE(startGame());
  EXPECT_EQ(game->cfg.SkinName, "ProtoVartija");
  EXPECT_NE(f().controls().Logo.picture, nullptr);
}

// A damaged picture of a file skin is named as the player's system writes the path, in the
// messages' code page, whatever letters the game folder's name has.
TEST_F(GameTest, DamagedSkinPictureIsNamedAsTheSystemWritesIt) {
  const fs::path outer = dir;
  struct Restore {
    fs::path& dir;
    fs::path outer;
    ~Restore() { dir = outer; }  // the fixture removes the outer folder
  } restore{dir, outer};
  dir = outer / "Žaidėjo aplankas";
  fs::create_directories(dir);
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=Gintaras\r\nalphablend=0\r\n"});
  fs::create_directories(dir / "skins");
  fs::copy(fs::path(PV_BUILD_DIR) / "game" / "skins" / "Gintaras", dir / "skins" / "Gintaras",
           fs::copy_options::recursive);
  writeFile(dir / "skins" / "Gintaras" / "logo.bmp", "BM sugadintas");
  startGame();
  const std::string shown = core::pathForMessage((dir / "skins" / "Gintaras" / "logo.bmp").string());
  ASSERT_NE(shown.find(core::cp("Žaidėjo aplankas")), std::string::npos);
  std::string all;
  for (const std::string& m : messages) all += m + "\n";
  EXPECT_NE(all.find(core::cp("Pažeistas aplinkos paveikslėlis: ") + shown), std::string::npos) << core::toUtf8(all);
}

TEST_F(GameTest, MissingSkinLibraryEndsTheProgram) {
  makeFolder({});
  fs::remove(dir / "protovartija.dll");
  EXPECT_FALSE(startGame());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], core::cp("Klaida bandant kreiptis į \"protovartija.dll\" failą. Prašome perinstaliuoti "
                                  "ProtoVartiją."));
}

TEST_F(GameTest, CloseRequestOpensTheExitDialog) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  bool asked = false;
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != game->exitDialog.get()) return false;
    asked = true;
    EXPECT_FALSE(game->exitDialog->Label6.visible);  // nothing to save on the menu
    app->click(game->exitDialog->Label5);
    return true;
  });
  app->requestClose(f());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(f().visible());
}

TEST_F(GameTest, LeavingDuringAGameGivesBackThePreDrawnQuestion) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  pressStart();
  const int preDrawn = st().PreDrawnMarkLine;
  bool ended = false;
  modalAnswers.push_back([&](ui::Form& form) {
    if (&form != game->exitDialog.get()) return false;
    EXPECT_TRUE(game->exitDialog->Label6.visible);
    try {
      app->click(game->exitDialog->Label4);
    } catch (const ui::ProgramEnd&) {
      ended = true;
      game->exitDialog->hide();
    }
    return true;
  });
  app->click(f().controls().closeLabel);
  EXPECT_TRUE(ended);
  EXPECT_EQ(usedMarks(1)[static_cast<std::size_t>(preDrawn)], "a");
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(GameTest, DraggingTheWindowTakesTheCurtainAlong) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\n"});
  ASSERT_TRUE(startGame());
  app->advance(1000);
  const int left = f().left, top = f().top;
  // Press on the background below the logo, move, release.
  app->mouseDownAt(f(), 300, 340);
  app->mouseMoveAt(f(), 340, 360);
  app->mouseUpAt(f(), 340, 360);
  EXPECT_EQ(f().left, left + 40);
  EXPECT_EQ(f().top, top + 20);
  EXPECT_EQ(game->splash->left, f().left);
  EXPECT_EQ(game->splash->top, f().top);
  // The curtain then closes exactly over the window's new place.
  app->click(f().controls().startLabel);
  EXPECT_EQ(game->splash->left, f().left);
  EXPECT_EQ(game->splash->top, f().top);
}

}  // namespace
}  // namespace gametest
