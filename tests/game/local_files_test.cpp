// The game's own files in the game folder as another program, a crash or another player may
// have left them: temporaries of a killed write, and files grown far past what they hold.
#include <sys/wait.h>
#include <unistd.h>

#include "core/best_results.h"
#include "core/cp1257.h"
#include "fixture.h"
#include "game/best_results_window.h"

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
// can use, and the file is written back at that length.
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
  app->click(f().controls().backLabel);  // back to the menu: the marks are written
  app->advance(1000);
  ASSERT_LT(fs::file_size(dir / "user" / "kls1.us"), 1000u);
  const auto now = usedMarks(1);
  ASSERT_EQ(now.size(), 13u);
  EXPECT_EQ(now[1], "b");
  EXPECT_GE(std::count(now.begin(), now.end(), "b"), 2);  // the first, and the one on screen
}

}  // namespace
}  // namespace gametest
