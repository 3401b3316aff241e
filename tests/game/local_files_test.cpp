// The game's own files in the game folder as another program, a crash or another player may
// have left them: temporaries of a killed write, and files grown far past what they hold.
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "core/best_results.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/question.h"
#include "fixture.h"
#include "game/best_results_window.h"
#include "game/result_window.h"

namespace gametest {
namespace {

// Past anything a file of the game is read whole up to; made sparse, so it costs no disk.
constexpr std::uintmax_t kHugeSize = 300u << 20;

void growSparse(const fs::path& p) { fs::resize_file(p, kHugeSize); }

TEST_F(GameTest, StartUpRemovesTheTemporariesOfAKilledRun) {
  makeFolder({});
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string killed = ".tmp" + std::to_string(child) + "-77-0";
  const std::vector<fs::path> stale = {dir / ("game.cfg" + killed), dir / ("key.cfg" + killed),
                                       dir / "user" / ("pl.us" + killed), dir / "user" / ("kls3.us" + killed),
                                       dir / "svs" / ("Zaidimas1" + killed)};
  for (const auto& p : stale) writeFile(p, std::string(4096, 'x'));
  const fs::path notOurs = dir / ("nuotrauka.bmp" + killed);
  writeFile(notOurs, "x");
  ASSERT_TRUE(startGame());
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(notOurs));
  EXPECT_EQ(readFile(dir / "game.cfg"), "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n");
}

// As many results as the table has room for, their names padded far past what a player can
// type, then a tail of hundreds of megabytes: the table shows them, names cut.
TEST_F(GameTest, OversizedResultsFileShowsItsTableWithNamesCut) {
  makeFolder({});
  std::string pl;
  for (int i = 0; i < core::kBestTableRoom; ++i) pl += "0133Vardas" + std::to_string(i) + std::string(100000, 'z') + "\r\n";
  writeFile(dir / "user" / "pl.us", pl);
  growSparse(dir / "user" / "pl.us");
  ASSERT_TRUE(startGame());
  app->click(f().controls().bestResultsLabel);
  EXPECT_TRUE(messages.empty()) << core::toUtf8(messages.front().substr(0, 300));
  auto& b = *game->bestResults;
  ASSERT_TRUE(b.visible());
  EXPECT_EQ(b.BestTable.size(), static_cast<std::size_t>(core::kBestTableRoom));
  const std::string& names = b.nick.caption;
  EXPECT_EQ(std::count(names.begin(), names.end(), '\r'), core::kBestTableRoom);
  EXPECT_EQ(names.substr(0, names.find('\r')), "Vardas0" + std::string(25 - 7, 'z'));
}

// A marks file grown to hundreds of megabytes: the level is set up from the marks its bank
// can use; the file is too large to rewrite, so the player is told once and it stays whole.
TEST_F(GameTest, OversizedMarksFileSetsUpTheLevel) {
  makeFolder({});
  std::string marks = "[!] Nekeisti sio failo!\r\n";
  for (int i = 0; i < 12; ++i) marks += (i == 0 ? "b\r\n" : "a\r\n");
  writeFile(dir / "user" / "kls1.us", marks);
  growSparse(dir / "user" / "kls1.us");
  ASSERT_TRUE(startGame());
  pressStart();
  EXPECT_TRUE(messages.empty()) << core::toUtf8(messages.front());
  EXPECT_NE(shownIndex(), 0);
  app->click(f().controls().backLabel);  // back to the menu: the marks would be written
  app->advance(1000);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(core::cp("per didelis")), std::string::npos) << core::toUtf8(messages[0]);
  EXPECT_EQ(fs::file_size(dir / "user" / "kls1.us"), kHugeSize);
  pressStart();
  app->click(f().controls().backLabel);
  app->advance(1000);
  EXPECT_EQ(messages.size(), 1u);  // once per file
  std::string head(marks.size(), '\0');
  std::ifstream(dir / "user" / "kls1.us", std::ios::binary).read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, marks);
}

// A new entry replaces the lowest line only: the lines past the table's 21 and the parts of a
// line the table does not read stay byte for byte.
TEST_F(GameTest, EnteringAResultKeepsWhatTheTableDoesNotRead) {
  makeFolder({});
  std::string pl;
  for (int i = 0; i < 21; ++i) pl += (i == 4 ? "0111Low" : "0133Name" + std::to_string(i) + std::string(300, 'y')) + "\r\n";
  const std::string past = "0277Past1\r\n0277Past2\nnot a line of the table\r\n0277Past4";
  writeFile(dir / "user" / "pl.us", pl + past);
  ASSERT_TRUE(startGame());
  st().TotalScore = st().RoundPoints = 4321;
  st().Cycle = 1;
  modalAnswers.push_back([this](ui::Form& form) {
    if (&form != game->resultEntry.get()) return false;
    game->resultEntry->zaidejas.text = "Ona";
    app->click(game->resultEntry->gerai.label);
    return true;
  });
  game->bestResults->CheckBestResult();
  EXPECT_TRUE(messages.empty()) << core::toUtf8(messages.front());
  const std::string entry = core::BuildEntryLine(1, 4321, "Ona");
  std::string expected = pl;
  expected.replace(expected.find("0111Low"), 7, entry);
  EXPECT_EQ(readFile(dir / "user" / "pl.us"), expected + past);
}

// Past the bound the file is not rewritten: the player is told, and nothing of it is lost.
TEST_F(GameTest, AResultsFileTooLargeToRewriteStaysWholeAndThePlayerIsTold) {
  makeFolder({});
  std::string pl;
  for (int i = 0; i < core::kBestTableRoom; ++i) pl += "0111Low\r\n";
  pl += std::string(core::kRewriteBound, 'x');
  writeFile(dir / "user" / "pl.us", pl);
  ASSERT_TRUE(startGame());
  st().TotalScore = st().RoundPoints = 4321;
  st().Cycle = 1;
  modalAnswers.push_back([this](ui::Form& form) {
    if (&form != game->resultEntry.get()) return false;
    app->click(game->resultEntry->gerai.label);
    EXPECT_TRUE(game->resultEntry->visible());  // still open: the player may cancel
    app->click(game->resultEntry->atsaukti.label);
    return true;
  });
  game->bestResults->CheckBestResult();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(core::cp("per didelis")), std::string::npos) << core::toUtf8(messages[0]);
  EXPECT_EQ(readFile(dir / "user" / "pl.us"), pl);
}

// A game end over a results file grown to hundreds of megabytes of nothing reads no more of
// it than the table can use.
TEST_F(GameTest, AHugeSparseResultsFileIsReadOnlyAsFarAsTheTableGoes) {
  makeFolder({});
  std::string pl;
  for (int i = 0; i < 15; ++i) pl += "0277Top\r\n";
  writeFile(dir / "user" / "pl.us", pl + "0277");
  growSparse(dir / "user" / "pl.us");
  ASSERT_TRUE(startGame());
  st().TotalScore = 1320;
  game->bestResults->CheckBestResult();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(game->bestResults->BestTable.size(), 16u);
}

// Line breaks by the million after a bank and game.cfg: the game starts on what the formats
// can use, its settings read as before (bench_game measures the time and memory it takes).
TEST_F(GameTest, MillionsOfLineBreaksAfterABankAndTheSettingsCostNothingToStart) {
  makeFolder({.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\n" + std::string(32u << 20, '\n')});
  {
    std::ofstream bank(dir / "kls" / "k1.kls", std::ios::binary | std::ios::app);
    bank << std::string(32u << 20, '\n');
  }
  ASSERT_TRUE(startGame());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(game->cfg.AlphaBlendOn, 1);
  // The bank counts no more lines than a bank can hold (the other levels' banks have 41).
  EXPECT_EQ(f().controls().questionCountLabel.caption, core::cp("Klausimų žaidime: ") + std::to_string(core::kMaxBankLines + 6 * 41));
}

}  // namespace
}  // namespace gametest
