// The game in a folder it cannot write to: a read-only file system, a full disk, and files that
// belong to another user. Each time the game must start, tell the player plainly when
// something could not be saved, go on where going on makes sense, and leave every file that
// was there as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core/cp1257.h"
#include "fixture.h"
#include "game/dialogs.h"
#include "game/options_window.h"
#include "game/result_window.h"
#include "game/saved_games_window.h"
#include "game/skin_window.h"
#include "scoped_mount.h"

namespace gametest {
namespace {

enum class Trouble { ReadOnly, FullDisk, ForeignOwner };

std::string nameOf(const ::testing::TestParamInfo<Trouble>& p) {
  switch (p.param) {
    case Trouble::ReadOnly: return "ReadOnlyFolder";
    case Trouble::FullDisk: return "FullDisk";
    default: return "FilesOfAnotherUser";
  }
}

constexpr uid_t kNobody = 65534;

class HostileFolder : public GameTest, public ::testing::WithParamInterface<Trouble> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (to mount, or to act as another user)";
    if (GetParam() != Trouble::ForeignOwner) {
      mount_ = std::make_unique<robust::ScopedTmpfs>(dir.string(), 4 << 20);
      if (!mount_->error().empty()) GTEST_SKIP() << mount_->error() << " (mounting is not permitted here)";
    }
  }

  void TearDown() override {
    game.reset();
    app.reset();
    if (asNobody_) {
      // Back to root, which the saved user id kept for us.
      EXPECT_EQ(::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)), 0);
      asNobody_ = false;
    }
    mount_.reset();
    GameTest::TearDown();
  }

  // The folder with a level 1 marks file and a saved game already there, then the trouble.
  void prepare(bool firstStart = false) {
    FolderOptions o;
    o.readme = !firstStart;
    o.keyCfg = "# a\r\n# b\r\n# c\r\n49\r\n50\r\n51\r\n84\r\n78\r\n";
    makeFolder(o);
    std::string marks = "[!] Nekeisti sio failo!\r\n";
    for (int i = 0; i < 12; ++i) marks += "a\r\n";
    writeFile(dir / "user" / "kls1.us", marks);
    writeFile(dir / "svs" / "senas", "01213111003\r\n");
    before_ = snapshot();
    switch (GetParam()) {
      case Trouble::ReadOnly:
        ASSERT_TRUE(mount_->makeReadOnly());
        break;
      case Trouble::FullDisk:
        ASSERT_TRUE(mount_->fill());
        before_ = snapshot();  // the filler is the only new file
        break;
      case Trouble::ForeignOwner:
        // The files stay root's and readable by all; the game runs as "nobody". The saved set
        // user id keeps root for TearDown.
        ASSERT_EQ(::setresuid(static_cast<uid_t>(-1), kNobody, 0), 0);
        asNobody_ = true;
        break;
    }
  }

  // Every file of the folder with its content.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file() && e.path().filename() != ".filler")
        files[fs::relative(e.path(), dir).string()] = readFile(e.path());
    }
    return files;
  }

  // A wrong answer that is still on screen (the skip help hides the first one taken).
  void answerShownWrong() {
    for (int k = 1; k <= 2; ++k) {
      const int n = (correctOfShown() + k - 1) % 3 + 1;
      if (f().answerShown(n)) return answer(n);
    }
    FAIL() << "no wrong answer left on screen";
  }

  void expectNothingLost() { EXPECT_EQ(snapshot(), before_); }

  bool messageNames(const std::string& what) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(what) != std::string::npos; });
  }

  // Answers the result window with a name; when saving fails it must stay open, and is then
  // given up with "Atšaukti".
  void enterNameThenCancelIfStuck(bool* stayedOpen) {
    modalAnswers.push_back([this, stayedOpen](ui::Form& form) {
      if (&form != game->resultEntry.get()) return false;
      auto& r = *game->resultEntry;
      r.zaidejas.text = "Ona";
      if (r.CheckBox1.checked) app->click(r.CheckBox1);
      app->click(r.gerai.label);
      *stayedOpen = r.visible();
      if (r.visible()) app->click(r.atsaukti.label);
      return true;
    });
  }

  std::unique_ptr<robust::ScopedTmpfs> mount_;
  bool asNobody_ = false;
  std::map<std::string, std::string> before_;
};

TEST_P(HostileFolder, StartsWithoutTheReadme) {
  prepare();
  ASSERT_TRUE(startGame());
  EXPECT_TRUE(f().controls().startLabel.visible) << "the menu is not up";
  EXPECT_EQ(f().controls().questionCountLabel.caption.find(core::cp("Klausimų žaidime: ")), 0u);
  expectNothingLost();
}

TEST_P(HostileFolder, AGameIsPlayedToItsEndAndTheMarksStayAsTheyWere) {
  prepare();
  ASSERT_TRUE(startGame());
  modalAnswers.push_back([this](ui::Form& form) {
    if (&form != game->notice.get()) return false;
    app->click(game->notice->Label4);
    return true;
  });
  modalAnswers.push_back([this](ui::Form& form) {
    if (&form != game->notice.get()) return false;
    app->click(game->notice->Label4);
    return true;
  });
  pressStart();
  ASSERT_NE(f().controls().questionLabel.caption.find('Q'), std::string::npos)
      << "no question on screen: " << f().controls().questionLabel.caption;
  answerRight();  // level 1 done: level 2's marks file is new and cannot be written
  continueLevel();
  ASSERT_NE(f().controls().questionLabel.caption.find("L2Q"), std::string::npos);
  answerRight();
  answerShownWrong();  // the skip help takes this one
  answerShownWrong();
  EXPECT_EQ(st().GameOver, 1);
  EXPECT_TRUE(f().controls().answerLabel1.visible && f().controls().answerLabel2.visible) << "the new-game question is not offered";
  // Told, but not once per question drawn.
  EXPECT_TRUE(messageNames("kls2.us")) << "no message about the marks file";
  EXPECT_LE(messages.size(), 3u);
  app->click(f().controls().answerLabel2);  // back to the menu
  app->advance(1000);
  EXPECT_TRUE(f().controls().startLabel.visible);
  expectNothingLost();
}

TEST_P(HostileFolder, AResultThatCannotBeEnteredLeavesTheTableAsItWas) {
  prepare();
  ASSERT_TRUE(startGame());
  for (int i = 0; i < 3; ++i)
    modalAnswers.push_back([this](ui::Form& form) {
      if (&form != game->notice.get()) return false;
      app->click(game->notice->Label4);
      return true;
    });
  bool stayedOpen = false;
  enterNameThenCancelIfStuck(&stayedOpen);
  pressStart();
  for (int level = 1; level <= 3; ++level) {
    for (int q = 0; q < level; ++q) answerRight();
    continueLevel();
  }
  answerRight();  // 1321 points beat the table's lowest, 321
  answerShownWrong();
  answerShownWrong();
  EXPECT_EQ(st().GameOver, 1);
  EXPECT_TRUE(stayedOpen) << "the result window closed as if the entry were saved";
  EXPECT_TRUE(messageNames("pl.us"));
  EXPECT_FALSE(game->resultEntry->visible());
  expectNothingLost();
}

TEST_P(HostileFolder, SavingAGameTellsWhyAndKeepsTheOldSaves) {
  prepare();
  ASSERT_TRUE(startGame());
  pressStart();
  bool stayedOpen = false;
  modalAnswers.push_back([this, &stayedOpen](ui::Form& form) {
    if (&form != game->savedGames.get()) return false;
    auto& w = *game->savedGames;
    w.Edit1.text = "naujas";
    app->click(w.Label4);
    stayedOpen = w.visible();
    if (w.visible()) app->click(w.Label3);
    return true;
  });
  app->click(f().controls().saveLabel);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(messageNames("naujas"));
  // The game goes on.
  answerRight();
  EXPECT_TRUE(f().inLevelPanel());
  expectNothingLost();
}

TEST_P(HostileFolder, ASkinChoiceThatCannotBeStoredIsToldAndCancelled) {
  prepare();
  ASSERT_TRUE(startGame());
  modalAnswers.push_back([this](ui::Form& form) {
    if (&form != game->skinWindow.get()) return false;
    auto& s = *game->skinWindow;
    s.skinb.itemIndex = 0;
    app->click(s.Label4);
    if (s.visible()) app->click(s.Label2);
    return true;
  });
  app->click(f().controls().skinLabel);
  EXPECT_TRUE(messageNames("game.cfg"));
  EXPECT_FALSE(game->skinWindow->visible());
  EXPECT_TRUE(f().controls().startLabel.visible);
  expectNothingLost();
}

// The options window is left only through "Gerai": when game.cfg or key.cfg cannot be written
// the player is told, and the window still closes with the chosen settings in force for this run.
TEST_P(HostileFolder, OptionsThatCannotBeSavedDoNotShutThePlayerIn) {
  prepare();
  ASSERT_TRUE(startGame());
  bool closed = false;
  modalAnswers.push_back([this, &closed](ui::Form& form) {
    if (&form != game->options.get()) return false;
    app->click(game->options->Box1);
    app->click(game->options->Label4);
    closed = !game->options->visible();
    if (!closed) game->options->hide();  // what the player cannot do
    return true;
  });
  app->click(f().controls().optionsLabel);
  EXPECT_TRUE(closed) << "the options window cannot be left";
  EXPECT_TRUE(messageNames("game.cfg"));
  EXPECT_EQ(game->cfg.AlphaBlendOn, 1);
  expectNothingLost();
}

// At the very first start the options window comes before the menu; it must not keep the
// player from the menu either.
TEST_P(HostileFolder, OptionsAtTheFirstStartLetThePlayerOnToTheMenu) {
  prepare(true);
  bool closed = false;
  modalAnswers.push_back([this, &closed](ui::Form& form) {
    if (&form != game->options.get()) return false;
    app->click(game->options->Label4);
    closed = !game->options->visible();
    if (!closed) game->options->hide();  // what the player cannot do
    return true;
  });
  ASSERT_TRUE(startGame());
  EXPECT_TRUE(closed) << "the options window cannot be left";
  EXPECT_TRUE(f().visible());
  EXPECT_TRUE(messageNames("game.cfg"));
  expectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(Trouble, HostileFolder,
                         ::testing::Values(Trouble::ReadOnly, Trouble::FullDisk, Trouble::ForeignOwner), nameOf);

}  // namespace
}  // namespace gametest
