// Time and peak memory of the game over oversized outside files, beside an undamaged folder:
// 32 MB of line breaks after a bank or after game.cfg, a bank damaged so, and a results file
// and a marks file grown sparse to 2 GB. Each case runs in a child process of its own (its
// peak memory is its own): the start-up, then "Pradėti žaidimą" with the start panel's button,
// back to the menu (the marks are written) and a game end's look at the results table.
// Usage: bench_files [assembled game folder, default the build's]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/game_fonts.h"
#include "game/best_results_window.h"
#include "game/game.h"
#include "game/main_window.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

void appendBreaks(const fs::path& p) {
  std::ofstream(p, std::ios::binary | std::ios::app) << std::string(std::size_t(32) << 20, '\n');
}
void growSparse(const fs::path& p) { fs::resize_file(p, std::uintmax_t(2) << 30); }

// The whole run in the child; returns the milliseconds it took. `how` tells how far it got.
double play(const fs::path& dir, char& how) {
  how = '-';
  const auto t0 = std::chrono::steady_clock::now();
  ui::App::Options ao;
  ao.headless = true;
  ao.manualClock = true;
  const core::FontChoice fonts = core::GameFontFiles(dir.string());
  ao.msSansSerifFiles = fonts.msSansSerif;
  ao.tahomaFiles = fonts.tahoma;
  ui::App app(ao);
  app.onMessageBox = [](const std::string&) {};
  app.onModalShown = [](ui::Form& f) { f.hide(); };
  game::GameOptions go;
  go.gameDir = dir.string();
  go.programDir = dir.string();
  go.opener = [](const std::string&) {};
  try {
    game::Game g(app, go);
    g.start();
    app.processPending();
    how = 'm';  // the menu
    app.click(g.mainWindow->controls().startLabel);
    app.advance(1000);
    if (g.mainWindow->controls().yesLabel.visible) app.click(g.mainWindow->controls().yesLabel);
    if (!g.mainWindow->controls().questionLabel.caption.empty()) how = 'q';  // a question
    if (g.mainWindow->controls().backLabel.visible) app.click(g.mainWindow->controls().backLabel);
    app.advance(1000);
    g.round.state().TotalScore = 1320;  // below every entry: nothing is asked
    g.bestResults->CheckBestResult();
  } catch (const ui::ProgramEnd&) {
    how = how == '-' ? 'S' : 'E';  // ended at start-up / later, after a fatal message
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Result {
  char how = '?';
  double ms = 0;
  long peakKb = 0;
};

Result runCase(const fs::path& game, const std::function<void(const fs::path&)>& damage) {
  const fs::path dir = fs::temp_directory_path() / ("pv-bench-files-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(game, dir, fs::copy_options::recursive);
  std::ofstream(dir / "skaityk.txt") << "";
  damage(dir);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    char how = '?';
    const double ms = play(dir, how);
    if (write(fds[1], &ms, sizeof ms) != sizeof ms || write(fds[1], &how, 1) != 1) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Result r;
  if (read(fds[0], &r.ms, sizeof r.ms) != sizeof r.ms || read(fds[0], &r.how, 1) != 1) r.ms = -1;
  close(fds[0]);
  int status = 0;
  rusage use{};
  wait4(child, &status, 0, &use);
  r.peakKb = use.ru_maxrss;
  fs::remove_all(dir);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path game = argc > 1 ? fs::path(argv[1]) : fs::path(PV_BUILD_DIR) / "game";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const std::vector<Case> cases = {
      {"undamaged folder", [](const fs::path&) {}},
      {"32 MB of line breaks after kls/k7.kls", [](const fs::path& d) { appendBreaks(d / "kls" / "k7.kls"); }},
      {"32 MB of line breaks after kls/k1.kls (played)", [](const fs::path& d) { appendBreaks(d / "kls" / "k1.kls"); }},
      {"32 MB of line breaks after game.cfg", [](const fs::path& d) { appendBreaks(d / "game.cfg"); }},
      {"user/pl.us grown sparse to 2 GB", [](const fs::path& d) { growSparse(d / "user" / "pl.us"); }},
      {"user/kls1.us grown sparse to 2 GB", [](const fs::path& d) {
         std::ofstream(d / "user" / "kls1.us", std::ios::binary) << "[!] Nekeisti sio failo!\r\n";
         growSparse(d / "user" / "kls1.us");
       }},
  };
  Result base;
  std::printf("%-48s %4s %10s %10s %22s\n", "case", "got", "time ms", "peak MB", "vs undamaged");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result r = runCase(game, cases[i].damage);
    if (i == 0) base = r;
    std::printf("%-48s %4c %10.1f %10.1f %+9.1f ms %+7.1f MB\n", cases[i].name, r.how, r.ms, r.peakKb / 1024.0, r.ms - base.ms,
                (r.peakKb - base.peakKb) / 1024.0);
  }
  std::printf("got: q a question was shown, m the menu only, E/S a fatal message later/at start-up\n");
  return 0;
}
