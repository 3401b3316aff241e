// Timings of the work the game does at start-up and on every frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/game_fonts.h"
#include "core/question.h"
#include "game/game.h"
#include "game/main_window.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Seven banks of 897 lines each, for timing the start-up check of the banks.
fs::path makeBanks() {
  const fs::path dir = fs::temp_directory_path() / "pv-bench-banks";
  fs::create_directories(dir / "kls");
  for (int file = 1; file <= 7; ++file) {
    std::string text;
    for (int i = 0; i < 897; ++i) {
      core::Question q;
      const int len = i == core::kStartupCheckLine ? (core::StartupCheckChar(file) - '0' + 3) * 10 + 4 : 60;
      q.text = std::string(static_cast<std::size_t>(len), 'k');
      q.text[0] = static_cast<char>('A' + i % 26);
      q.answers[0] = "Pirmas";
      q.answers[1] = "Antras";
      q.answers[2] = "Trecias";
      q.correct = i % 3 + 1;
      text += core::EncodeQuestionLine(core::BuildDecodedLine(q, i)) + "\r\n";
    }
    std::ofstream(dir / "kls" / ("k" + std::to_string(file) + ".kls"), std::ios::binary) << text;
  }
  return dir;
}

void BM_ValidateSevenBanks(benchmark::State& state) {
  const fs::path dir = makeBanks();
  for (auto _ : state) {
    auto v = core::ValidateQuestionFiles(dir.string());
    benchmark::DoNotOptimize(v.total);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ValidateSevenBanks)->Unit(benchmark::kMillisecond);

// A copy of the assembled game folder that is not on its first start (a readme is there), so
// that no options window waits for a player; the build's own folder stays untouched.
fs::path playableCopy() {
  const fs::path dir = fs::temp_directory_path() / "pv-bench-game";
  fs::remove_all(dir);
  fs::copy(fs::path(PV_BUILD_DIR) / "game", dir, fs::copy_options::recursive);
  std::ofstream(dir / "skaityk.txt") << "";
  return dir;
}

// Paints the whole main window once, from a game started on the assembled game folder.
void BM_PaintMainWindow(benchmark::State& state) {
  const fs::path gameDir = playableCopy();
  ui::App::Options ao;
  ao.headless = true;
  ao.manualClock = true;
  const core::FontChoice fonts = core::GameFontFiles(gameDir.string());
  ao.msSansSerifFiles = fonts.msSansSerif;
  ao.tahomaFiles = fonts.tahoma;
  ui::App app(ao);
  app.onMessageBox = [](const std::string&) {};
  game::GameOptions go;
  go.gameDir = gameDir.string();
  go.programDir = gameDir.string();
  go.opener = [](const std::string&) {};
  game::Game g(app, go);
  try {
    g.start();
  } catch (const ui::ProgramEnd&) {
    state.SkipWithError("the game folder is not playable");
    return;
  }
  for (auto _ : state) {
    core::Bitmap b = g.mainWindow->snapshot();
    benchmark::DoNotOptimize(b.pixels.data());
  }
}
BENCHMARK(BM_PaintMainWindow)->Unit(benchmark::kMicrosecond);

// One frame of the main window on a real window at 1x, 2x and 3x: painting at 1x, enlarging,
// and handing the pixels to the window system. Uses the video driver of the environment (run
// under Xvfb for X11; SDL_VIDEODRIVER=offscreen measures without a window system).
void BM_PresentMainWindow(benchmark::State& state) {
  const fs::path gameDir = playableCopy();
  ui::App::Options ao;
  ao.manualClock = true;
  const core::FontChoice fonts = core::GameFontFiles(gameDir.string());
  ao.msSansSerifFiles = fonts.msSansSerif;
  ao.tahomaFiles = fonts.tahoma;
  std::unique_ptr<ui::App> app;
  try {
    app = std::make_unique<ui::App>(ao);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  app->onMessageBox = [](const std::string&) {};
  game::GameOptions go;
  go.gameDir = gameDir.string();
  go.programDir = gameDir.string();
  go.opener = [](const std::string&) {};
  auto g = std::make_unique<game::Game>(*app, go);
  try {
    g->start();
  } catch (const ui::ProgramEnd&) {
    state.SkipWithError("the game folder is not playable");
    return;
  }
  app->setScale(static_cast<int>(state.range(0)));
  app->processPending();
  for (auto _ : state) ui::detail::Access::present(*app, *g->mainWindow);
  state.SetLabel(std::to_string(640 * state.range(0)) + "x" + std::to_string(480 * state.range(0)));
  g.reset();
}
BENCHMARK(BM_PresentMainWindow)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
