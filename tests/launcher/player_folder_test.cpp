// The installed game's launcher: the player's own game folder made whole or not at all, kept up
// to date with the installed data without touching the player's files, and locked for one game.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../robustness/scoped_mount.h"
#include "../support/test_files.h"
#include "launcher/player_folder.h"

namespace {

namespace fs = std::filesystem;

using testfiles::readFile;
using testfiles::writeFile;

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  if (!fs::is_directory(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class PlayerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("pv-launcher-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    installed = (root / "usr/share/games/protovartija").string();
    // A small installed folder: everything the launcher links or copies.
    writeFile(fs::path(installed) / "kls/k1.kls", "bank\r\n");
    writeFile(fs::path(installed) / "klausimai.txt", "klausimai\r\n");
    writeFile(fs::path(installed) / "avi/apie.avi", "RIFF");
    writeFile(fs::path(installed) / "fonts/tahoma.ttf", "font");
    writeFile(fs::path(installed) / "protovartija.dll", "MZ");
    writeFile(fs::path(installed) / "game.cfg", "skin=ProtoVartija\r\n");
    writeFile(fs::path(installed) / "user/pl.us", "0133Ona\r\n");
    writeFile(fs::path(installed) / "skins/Gintaras/aplinka.txt", "");
    writeFile(fs::path(installed) / "skins/Miskas/aplinka.txt", "");
    home = root / "home";
    fs::create_directories(home);
    folder = (home / ".local/share/protovartija").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }

  // What lies beside the player's folder: only the folder itself, never a temporary.
  std::set<std::string> besideFolder() { return namesIn(fs::path(folder).parent_path()); }

  fs::path root, home;
  std::string installed, folder;
};

TEST(PlayerFolderFor, PlaceFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string account;
    std::string expected;
  };
  const Case cases[] = {
      {"/data", "/home/ona", "/x", "/data/protovartija"},
      {"/data/", "/home/ona", "", "/data/protovartija"},
      {nullptr, "/home/ona", "/x", "/home/ona/.local/share/protovartija"},
      {"", "/home/ona/", "/x", "/home/ona/.local/share/protovartija"},
      {"relative/data", "/home/ona", "/x", "/home/ona/.local/share/protovartija"},  // only an absolute one counts
      {nullptr, nullptr, "/home/jonas", "/home/jonas/.local/share/protovartija"},
      {nullptr, "", "/home/jonas", "/home/jonas/.local/share/protovartija"},
      {nullptr, "/", "", "/.local/share/protovartija"},
      {nullptr, nullptr, "", ""},
      {nullptr, "somewhere", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launcher::PlayerFolderFor(c.xdg, c.home, c.account), c.expected)
        << (c.xdg ? c.xdg : "(none)") << " " << (c.home ? c.home : "(none)") << " " << c.account;
  }
}

TEST_F(PlayerFolder, FirstStartMakesTheWholeFolder) {
  ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
  const fs::path f(folder);
  for (const char* name : {"kls", "klausimai.txt", "avi", "fonts", "protovartija.dll"}) {
    ASSERT_TRUE(fs::is_symlink(f / name)) << name;
    EXPECT_EQ(fs::read_symlink(f / name), fs::path(installed) / name);
  }
  for (const char* name : {"user", "svs", "skins"}) {
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(f / name))) << name;
  }
  // The player's own copies of the starting files, which the game rewrites.
  EXPECT_FALSE(fs::is_symlink(f / "game.cfg"));
  EXPECT_EQ(readFile(f / "game.cfg"), "skin=ProtoVartija\r\n");
  EXPECT_FALSE(fs::is_symlink(f / "user/pl.us"));
  EXPECT_EQ(readFile(f / "user/pl.us"), "0133Ona\r\n");
  EXPECT_EQ(namesIn(f / "skins"), (std::set<std::string>{"Gintaras", "Miskas"}));
  EXPECT_EQ(fs::read_symlink(f / "skins/Miskas"), fs::path(installed) / "skins/Miskas");
  // No readme: the game's own first start follows.
  EXPECT_EQ(namesIn(f), (std::set<std::string>{"avi", "fonts", "game.cfg", "klausimai.txt", "kls", "protovartija.dll",
                                               "skins", "svs", "user"}));
  EXPECT_EQ(besideFolder(), std::set<std::string>{"protovartija"});
  // Made once: a second run finds it and changes nothing.
  writeFile(f / "user/pl.us", "played\r\n");
  EXPECT_FALSE(launcher::MakePlayerFolder(installed, folder));
  EXPECT_FALSE(launcher::RefreshPlayerFolder(installed, folder));
  EXPECT_EQ(readFile(f / "user/pl.us"), "played\r\n");
}

// A folder of an older installation: its links point at another place, a skin the upgrade
// dropped is still linked, a new skin is not, and the player has files and a skin of their own.
TEST_F(PlayerFolder, UpgradeRefreshesLinksAndKeepsEverythingOfThePlayers) {
  const fs::path f(folder);
  const fs::path old = root / "usr/local/share/games/protovartija";
  writeFile(old / "kls/k1.kls", "old bank\r\n");
  writeFile(f / "user/pl.us", "0144Jonas\r\n");
  writeFile(f / "user/kls1.us", "[!] Nekeisti sio failo!\r\n1\r\n");
  writeFile(f / "svs/Jonas", "0100\r\n");
  writeFile(f / "game.cfg", "skin=Mano\r\n");
  writeFile(f / "key.cfg", "keys\r\n");
  writeFile(f / "skaityk.txt", "readme\r\n");
  writeFile(f / "skins/Mano/aplinka.txt", "");
  fs::create_directory_symlink(old / "kls", f / "kls");
  fs::create_directory_symlink(fs::path(installed) / "skins/Senas", f / "skins/Senas");  // dropped since
  fs::create_directory_symlink(fs::path(installed) / "skins/Gintaras", f / "skins/Gintaras");
  // A launcher killed half-way left a link of its own: no longer running, so it goes.
  fs::create_symlink(fs::path(installed) / "skins/Miskas", f / "skins/.link-999999999.tmp");

  ASSERT_FALSE(launcher::RefreshPlayerFolder(installed, folder));
  EXPECT_EQ(fs::read_symlink(f / "kls"), fs::path(installed) / "kls");
  EXPECT_EQ(readFile(f / "kls/k1.kls"), "bank\r\n");
  EXPECT_EQ(namesIn(f / "skins"), (std::set<std::string>{"Gintaras", "Mano", "Miskas"}));
  EXPECT_FALSE(fs::is_symlink(f / "skins/Mano"));
  for (const auto& [name, content] : std::initializer_list<std::pair<const char*, const char*>>{
           {"user/pl.us", "0144Jonas\r\n"},
           {"user/kls1.us", "[!] Nekeisti sio failo!\r\n1\r\n"},
           {"svs/Jonas", "0100\r\n"},
           {"game.cfg", "skin=Mano\r\n"},
           {"key.cfg", "keys\r\n"},
           {"skaityk.txt", "readme\r\n"}}) {
    EXPECT_EQ(readFile(f / name), content) << name;
  }
  // A question folder the player put in place of the link is theirs, as is a deleted results
  // table's absence filled from the installed one.
  fs::remove(f / "kls");
  writeFile(f / "kls/k1.kls", "own bank\r\n");
  fs::remove(f / "user/pl.us");
  ASSERT_FALSE(launcher::RefreshPlayerFolder(installed, folder));
  EXPECT_EQ(readFile(f / "kls/k1.kls"), "own bank\r\n");
  EXPECT_EQ(readFile(f / "user/pl.us"), "0133Ona\r\n");
}

// A file (or a link to nothing) where a folder belongs: a message naming it, and nothing changed.
TEST_F(PlayerFolder, FileWhereAFolderBelongsStopsWithItsName) {
  const fs::path f(folder);
  struct Case {
    std::string what;
    fs::path file;  // the file in the way
    bool make;      // true: MakePlayerFolder meets it, false: RefreshPlayerFolder
  };
  const Case cases[] = {
      {"the player's folder", f, true},
      {"the folder above it", f.parent_path(), true},
      {"user/", f / "user", false},
      {"svs/", f / "svs", false},
      {"skins/", f / "skins", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::create_directories(home);
    if (!c.make) {
      ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
    }
    fs::remove_all(c.file);
    writeFile(c.file, "mine\r\n");
    const auto problem = c.make ? launcher::MakePlayerFolder(installed, folder)
                                : launcher::RefreshPlayerFolder(installed, folder);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->message.find("yra failas"), std::string::npos) << problem->message;
    EXPECT_NE(problem->message.find("\"" + c.file.string() + "\""), std::string::npos) << problem->message;
    EXPECT_EQ(readFile(c.file), "mine\r\n");
  }
  // A link that leads nowhere counts as such a file, and stays.
  fs::remove_all(home);
  fs::create_directories(f.parent_path());
  fs::create_directory_symlink(root / "nowhere", f);
  ASSERT_TRUE(launcher::MakePlayerFolder(installed, folder));
  EXPECT_TRUE(fs::is_symlink(f));
}

// A write that fails half-way through making the folder (here: no file may grow) leaves no folder
// and no temporary behind, and says why.
TEST_F(PlayerFolder, FailureHalfWayLeavesNothing) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    const auto problem = launcher::MakePlayerFolder(installed, folder);
    const bool ok = problem && problem->message.find("Nepavyko sukurti ProtoVartijos aplanko") != std::string::npos &&
                    problem->message.find("Niekas nepakeista") != std::string::npos;
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(besideFolder().empty());
}

// A full disk and a read-only one, as the player meets them: the reason in the message, nothing
// made, and a folder that already exists still starts (nothing needs writing then).
TEST_F(PlayerFolder, FullOrReadOnlyDisk) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small file system";
  robust::ScopedTmpfs disk(home.string(), 64 * 1024);
  if (!disk.error().empty()) GTEST_SKIP() << disk.error() << " (mounting is not permitted here)";
  ASSERT_TRUE(disk.fill());
  auto problem = launcher::MakePlayerFolder(installed, folder);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->message.find("diske nebeliko vietos"), std::string::npos) << problem->message;
  EXPECT_EQ(besideFolder(), std::set<std::string>{});
  fs::remove(home / ".filler");

  ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
  ASSERT_TRUE(disk.makeReadOnly());
  EXPECT_FALSE(launcher::RefreshPlayerFolder(installed, folder));
  // A new skin cannot be linked on a read-only disk: said, and the folder as it was.
  writeFile(fs::path(installed) / "skins/Naujas/aplinka.txt", "");
  problem = launcher::RefreshPlayerFolder(installed, folder);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->message.find("diskas skirtas tik skaityti"), std::string::npos) << problem->message;
  EXPECT_NE(problem->message.find("liko nepakeisti"), std::string::npos) << problem->message;
}

// Launchers started at the same moment: one folder, made once, no temporaries left, and none
// of them takes a folder above it that another has just made for a file in the way. The race
// is narrow: several rounds, each from a home without those folders.
TEST_F(PlayerFolder, LaunchersStartedTogetherShareOneFolder) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(home / ".local");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        char c;
        (void)::read(go[0], &c, 1);  // all start when the pipe closes
        std::_Exit(launcher::MakePlayerFolder(installed, folder) ? 1 : 0);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(besideFolder(), std::set<std::string>{"protovartija"});
    EXPECT_EQ(readFile(fs::path(folder) / "user/pl.us"), "0133Ona\r\n");
  }
}

// A temporary folder of a launcher that was stopped is cleared away by the next one; one of a
// launcher still at work is not.
TEST_F(PlayerFolder, StaleTemporaryFoldersAreRemoved) {
  const fs::path parent = fs::path(folder).parent_path();
  fs::create_directories(parent / ".protovartija.new-999999999-abcdef/user");
  const std::string running = ".protovartija.new-" + std::to_string(::getppid()) + "-abcdef";
  fs::create_directories(parent / running);
  ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
  EXPECT_EQ(besideFolder(), (std::set<std::string>{"protovartija", running}));
}

// The lock passes into the program the launcher becomes, and lasts as long as that runs.
TEST_F(PlayerFolder, LockHoldsForTheGameStartedAfterIt) {
  ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    int fd = -1;
    if (launcher::LockPlayerFolder(folder, fd)) std::_Exit(3);
    ::close(ready[0]);
    ::dup2(ready[1], 1);  // the stand-in game says "up" once it runs
    ::execl("/bin/sh", "sh", "-c", "echo up; exec sleep 30", static_cast<char*>(nullptr));
    std::_Exit(4);
  }
  ::close(ready[1]);
  char buf[3] = {};
  ASSERT_EQ(::read(ready[0], buf, 3), 3);
  ::close(ready[0]);
  int fd = -1;
  const auto second = launcher::LockPlayerFolder(folder, fd);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->message, launcher::AlreadyRunning().message);
  EXPECT_NE(second->message.find("jau paleista"), std::string::npos);
  ::kill(game, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  EXPECT_FALSE(launcher::LockPlayerFolder(folder, fd));
  EXPECT_GE(fd, 0);
  ::close(fd);
}

// A game that restarted itself runs without the launcher's lock; it is found by its program and
// its current folder.
TEST_F(PlayerFolder, RunningGameFoundByProgramAndFolder) {
  ASSERT_FALSE(launcher::MakePlayerFolder(installed, folder));
  const std::string program = fs::canonical("/bin/sleep").string();
  const std::string real = fs::canonical(folder).string();
  EXPECT_FALSE(launcher::GameRunsIn(program, real));
  const pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    if (::chdir(real.c_str()) != 0) std::_Exit(3);
    ::execl(program.c_str(), "sleep", "30", static_cast<char*>(nullptr));
    std::_Exit(4);
  }
  bool found = false;
  for (int i = 0; i < 200 && !found; ++i) {
    found = launcher::GameRunsIn(program, real);
    if (!found) ::usleep(10000);
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(launcher::GameRunsIn(program, fs::canonical(home).string()));
  EXPECT_FALSE(launcher::GameRunsIn(fs::canonical("/bin/sh").string(), real));
  ::kill(game, SIGTERM);
  ::waitpid(game, nullptr, 0);
}

}  // namespace
