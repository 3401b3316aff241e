// Diegiklis: the launcher, the fonts and the game's start in made-up home and game folders,
// what happens when a step fails, its window, and the built program end to end.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/cp1257.h"
#include "platform/platform.h"
#include "setup/setup_steps.h"
#include "setup/setup_window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void writeFile(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// The fake game notes the folder it was started in; the note appears whole or not at all.
const std::string kFakeGame = "#!/bin/sh\npwd -P > ran.tmp && mv ran.tmp ran.txt\n";

class SetupTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pv-setup-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = fs::canonical(tmpl);
    reported.clear();
    cacheRefreshes = 0;
    startedAs.clear();
    game = root / "Proto Vartija";  // a blank in the path, as under "Program Files"
    desktop = root / "Desktop";
    fonts = root / "fonts";
    fs::create_directories(desktop);
    writeFile(game / "fonts" / "MS Sans Serif.fon", "fon bytes");
    writeFile(game / "fonts" / "tahoma.ttf", std::string("ttf\0bytes", 9));
    writeFile(game / "ProtoVartija", kFakeGame);
    fs::permissions(game / "ProtoVartija", fs::perms(0755));

    ops.currentDirectory = [this] { return game.string(); };
    ops.desktopFolder = [this] { return desktop.string(); };
    ops.userFontFolder = [this] { return fonts.string(); };
    ops.refreshFontCache = [this] {
      ++cacheRefreshes;
      return true;
    };
    ops.writeLauncher = platform::writeLauncher;
    ops.startProgram = platform::startProgram;
    ops.report = [this](const std::string& p) { reported.push_back(p); };
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(desktop, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }

  // The folder the fake game ran in; empty when it did not run within a few seconds.
  std::string gameRanIn() {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(game / "ran.txt")) {
        std::string s = readFile(game / "ran.txt");
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  std::string expectedLauncher() const {
    const std::string g = game.string();
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=ProtoVartija\nExec=\"" + g +
           "/ProtoVartija\"\nPath=" + g + "/\nIcon=" + g + "/icon.png\nTerminal=false\n";
  }

  fs::path root, game, desktop, fonts;
  setup::SetupOps ops;
  int cacheRefreshes = 0;
  std::vector<std::string> reported;
  std::string startedAs;
};

TEST_F(SetupTest, LauncherFontsAndTheGameStartedFromItsFolder) {
  const setup::SetupResult r = setup::RunSetup(ops);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
  EXPECT_TRUE(reported.empty());

  const fs::path launcher = desktop / "ProtoVartija.desktop";
  EXPECT_EQ(readFile(launcher), expectedLauncher());
  EXPECT_NE(fs::status(launcher).permissions() & fs::perms::owner_exec, fs::perms::none);

  EXPECT_EQ(r.fontsCopied, 2);
  EXPECT_EQ(readFile(fonts / "ProtoVartija" / "MS Sans Serif.fon"), "fon bytes");
  EXPECT_EQ(readFile(fonts / "ProtoVartija" / "tahoma.ttf"), std::string("ttf\0bytes", 9));
  EXPECT_EQ(cacheRefreshes, 1);

  EXPECT_TRUE(r.gameStarted);
  EXPECT_EQ(gameRanIn(), game.string());
}

TEST_F(SetupTest, ASecondRunOverwritesTheLauncherAndLeavesNothingElse) {
  writeFile(desktop / "ProtoVartija.desktop", "[Desktop Entry]\nExec=/somewhere/else\n");
  writeFile(fonts / "tahoma.ttf", "the user's own font");
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(setup::RunSetup(ops).ok());
    EXPECT_EQ(readFile(desktop / "ProtoVartija.desktop"), expectedLauncher());
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 1);
  EXPECT_EQ(readFile(fonts / "tahoma.ttf"), "the user's own font");
}

// Whatever step fails, it is reported and the steps after it still run.
TEST_F(SetupTest, AFailedStepIsReportedAndTheRestStillRuns) {
  struct Case {
    const char* what;
    std::function<void(SetupTest&)> arrange;
    std::string problem;  // Lithuanian, code page 1257
    bool launcher;
    int fonts;
    bool started;
  };
  const std::vector<Case> cases = {
      {"desktop is a file",
       [](SetupTest& t) {
         fs::remove_all(t.desktop);
         writeFile(t.desktop, "not a folder");
       },
       core::cp("nepavyko įrašyti nuorodos"), false, 2, true},
      {"no desktop", [](SetupTest& t) { t.ops.desktopFolder = [] { return std::string(); }; }, core::cp("nerastas darbalaukio aplankas"),
       false, 2, true},
      {"a font missing", [](SetupTest& t) { fs::remove(t.game / "fonts" / "tahoma.ttf"); }, core::cp("šrifto failas nerastas arba tuščias"), true, 1,
       true},
      {"no font folder", [](SetupTest& t) { t.ops.userFontFolder = [] { return std::string(); }; }, core::cp("nežinomas naudotojo šriftų aplankas"),
       true, 0, true},
      {"font folder under a file", [](SetupTest& t) { writeFile(t.fonts, "x"); }, core::cp("nepavyko sukurti šriftų aplanko"),
       true, 0, true},
      {"font cache", [](SetupTest& t) { t.ops.refreshFontCache = [] { return false; }; }, core::cp("nepavyko atnaujinti šriftų podėlio"), true, 2,
       true},
      {"no game", [](SetupTest& t) { fs::remove(t.game / "ProtoVartija"); }, core::cp("nepavyko paleisti ProtoVartijos"), true, 2,
       false},
      // Then only paths relative to the current folder are left; whatever lies there is not
      // this test's business, so the start is only recorded.
      {"current folder unknown",
       [](SetupTest& t) {
         t.ops.currentDirectory = [] { return std::string(); };
         t.ops.userFontFolder = [] { return std::string(); };
         t.ops.startProgram = [&t](const std::string& exe, const std::string& dir) {
           t.startedAs = exe + "|" + dir;
           return false;
         };
       },
       core::cp("nežinomas dabartinis aplankas"), false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.arrange(*this);
    const setup::SetupResult r = setup::RunSetup(ops);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(reported, r.problems);
    EXPECT_NE(r.problems.front().find(c.problem), std::string::npos) << r.problems.front();
    EXPECT_EQ(r.launcherWritten, c.launcher);
    EXPECT_EQ(r.fontsCopied, c.fonts);
    EXPECT_EQ(r.gameStarted, c.started);
    if (c.started) {
      EXPECT_EQ(gameRanIn(), game.string());
    }
  }
  EXPECT_EQ(startedAs, "ProtoVartija|");
}

TEST_F(SetupTest, AReadOnlyDesktopStillLeadsToFontsAndStart) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the file-desktop case covers it";
  fs::permissions(desktop, fs::perms(0555));
  const setup::SetupResult r = setup::RunSetup(ops);
  EXPECT_FALSE(r.launcherWritten);
  EXPECT_EQ(r.fontsCopied, 2);
  EXPECT_EQ(gameRanIn(), game.string());
}

TEST(SetupWindow, FramedSmallAndDeafToCloseRequests) {
  ui::App::Options o;
  o.headless = true;
  o.manualClock = true;
  ui::App app(o);
  setup::SetupWindow w(app);
  EXPECT_TRUE(w.bordered);
  EXPECT_EQ(w.width, 254);
  EXPECT_EQ(w.height, 53);
  EXPECT_EQ(w.caption, core::cp("ProtoVartija - Konfigūravimas"));
  EXPECT_EQ(w.Label1.caption, core::cp("Vyksta konfigūravimas, palaukite..."));
  w.show();
  app.requestClose(w);
  w.close();
  EXPECT_TRUE(w.visible());
}

TEST(SetupWindow, TakesTheScaleTheGameTakesOnTheSameScreen) {
  struct Case {
    int w, h, scale;
  };
  // Its own 254 x 53 would fit at 3x on each of these.
  for (const Case c : {Case{1024, 768, 1}, Case{1280, 1024, 1}, Case{1920, 1080, 2}, Case{3840, 2160, 3}}) {
    ui::App::Options o;
    o.headless = true;
    o.manualClock = true;
    o.headlessScreenWidth = c.w;
    o.headlessScreenHeight = c.h;
    ui::App app(o);
    EXPECT_EQ(setup::SetupScale(app), c.scale) << c.w << "x" << c.h;
  }
}

TEST(SetupWindow, ProblemsAreShownInOneMessageBoxAfterTheSteps) {
  ui::App::Options o;
  o.headless = true;
  o.manualClock = true;
  ui::App app(o);
  std::vector<std::string> boxes;
  app.onMessageBox = [&](const std::string& text) { boxes.push_back(text); };
  setup::ShowProblems(app, {});
  EXPECT_TRUE(boxes.empty());
  setup::ShowProblems(app, {"a", "b"});
  EXPECT_EQ(boxes, std::vector<std::string>{"a\nb"});
}

// The built program, run as the installer would: in the game folder, for a user whose home is
// made up, with no display but the offscreen one.
TEST_F(SetupTest, TheProgramDoesItAllAndEnds) {
  const fs::path home = root / "home";
  fs::create_directories(home / "Desktop");
  std::vector<std::string> env = {"HOME=" + home.string(), "SDL_VIDEODRIVER=offscreen",
                                  "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = PV_DIEGIKLIS;
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, game.c_str());
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 3000 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "Diegiklis did not end within 30 s";
  }
  ASSERT_TRUE(WIFEXITED(status));

  EXPECT_EQ(readFile(home / "Desktop" / "ProtoVartija.desktop"), expectedLauncher());
  EXPECT_EQ(readFile(home / ".local" / "share" / "fonts" / "ProtoVartija" / "MS Sans Serif.fon"), "fon bytes");
  EXPECT_EQ(gameRanIn(), game.string());
  // Success only when every step worked; the font cache needs fc-cache on the machine.
  if (fs::exists("/usr/bin/fc-cache")) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
