// The soak run: a thousand whole games played by script in one process, headless, through the
// real windows (start, right and wrong answers, level changes, helps, saving and continuing,
// results entries, full cycles). Resident memory after the first game and at the end are
// printed and compared; under LeakSanitizer the process exit reports any leak.
//
//   soak [--games N] [--dir FOLDER] [--seed S] [--library protovartija.dll]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "game/saved_games_window.h"
#include "headless_game.h"

namespace fs = std::filesystem;

// Under AddressSanitizer freed memory waits in a quarantine, so resident memory grows with
// every allocation; there the leak check at exit is the measure, not the resident size.
#if defined(__SANITIZE_ADDRESS__)
#define PV_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_SOAK_ASAN 1
#endif
#endif

namespace {

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Counts {
  int games = 0, answers = 0, levels = 0, cycles = 0, saves = 0, continues = 0, helps = 0;
};

class Soak {
 public:
  Soak(robust::HeadlessGame& g, std::uint32_t seed) : g_(g), rng_(seed) {
    g_.onModal = [this](ui::Form& form) { return answerSavedGames(form); };
  }

  // One game from the menu or the game-over screen to its end.
  void playOne() {
    begin();
    const int answersBefore = counts.answers;
    // Mostly short games; now and then one that runs through a whole cycle.
    const int planned = chance(12) ? 1000 : static_cast<int>(rng_() % 24);
    int right = 0;
    while (!g_.st().GameOver && !g_.f().controls().cycleDonePicture.visible) {
      if (g_.f().inLevelPanel()) {
        g_.continueLevel();
        ++counts.levels;
      }
      if (g_.f().controls().saveLabel.visible && chance(15)) save();
      maybeUseHelp();
      // The skip help leaves only the right answer on screen.
      const int c = g_.correctOfShown();
      const bool wrongShown = g_.f().answerShown(c % 3 + 1) || g_.f().answerShown((c + 1) % 3 + 1);
      if (right < planned || !wrongShown) {
        g_.answerRight();
        ++right;
      } else {
        g_.answerWrong();
      }
      ++counts.answers;
    }
    if (answersBefore == counts.answers) throw std::runtime_error("a game without a single answer");
    if (g_.f().controls().cycleDonePicture.visible) ++counts.cycles;
    if (std::getenv("SOAK_TRACE"))
      std::fprintf(stderr, "game %d: planned %d, right %d, points %d, finish %d\n", counts.games + 1, planned, right,
                   static_cast<int>(g_.st().TotalScore), g_.f().controls().cycleDonePicture.visible ? 1 : 0);
    ++counts.games;
  }

  Counts counts;

 private:
  bool chance(int oneIn) { return rng_() % static_cast<unsigned>(oneIn) == 0; }

  void begin() {
    game::MainWindowControls& f = g_.f().controls();
    if (f.cycleDonePicture.visible) {  // after a perfect cycle: the start-again picture
      g_.app().click(f.playAgainButton);
      return;
    }
    if (g_.st().GameOver) {
      if (chance(2)) {
        g_.app().click(f.answerLabel1);  // "Taip": a new game at once
        return;
      }
      g_.app().click(f.answerLabel2);  // "Ne": back to the menu
      g_.app().advance(1000);
    }
    if (counts.saves > counts.continues && chance(3)) {
      g_.app().click(f.continueLabel);  // "Tęsti žaidimą"
      if (!g_.f().controls().startLabel.visible) {
        ++counts.continues;
        if (g_.f().inStartPanel()) g_.app().click(g_.f().controls().yesLabel);
        return;
      }
    }
    g_.pressStart();
  }

  void maybeUseHelp() {
    game::MainWindowControls& f = g_.f().controls();
    if (f.removeHelp.visible && chance(6)) {
      g_.app().mouseMove(f.removeHelp);
      if (f.removeHelpLit.visible) {
        g_.app().click(f.removeHelpLit);
        ++counts.helps;
      }
    }
    if (f.skipHelp.visible && chance(10)) {
      g_.app().mouseMove(f.skipHelp);
      if (f.skipHelpLit.visible) {
        g_.app().click(f.skipHelpLit);
        ++counts.helps;
      }
    }
  }

  void save() {
    saving_ = true;
    g_.app().click(g_.f().controls().saveLabel);
    saving_ = false;
  }

  bool answerSavedGames(ui::Form& form) {
    game::SavedGamesWindow& w = *g_.game().savedGames;
    if (&form != &w) return false;
    if (saving_) {
      w.Edit1.text = "soak" + std::to_string(rng_() % 4);
      g_.yesToQuestions = true;  // overwrite an older save of that name
      g_.app().click(w.Label4);
      g_.yesToQuestions = false;
      ++counts.saves;
      return true;
    }
    if (w.list.items.empty()) {
      g_.app().click(w.Label3);
      return true;
    }
    const int row = static_cast<int>(rng_() % w.list.items.size());
    w.list.topIndex = 0;
    const int x = w.list.left + 10;
    const int y = w.list.top + 1 + row * w.list.itemHeight + w.list.itemHeight / 2;
    if (row >= w.list.visibleRows()) {
      g_.app().click(w.Label3);
      return true;
    }
    g_.app().mouseDownAt(w, x, y);
    g_.app().mouseUpAt(w, x, y);
    g_.app().click(w.testi.label);
    return true;
  }

  robust::HeadlessGame& g_;
  std::mt19937 rng_;
  bool saving_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  int games = 1000;
  std::uint32_t seed = 20261215;
  std::string dir, library;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--games") games = std::stoi(argv[i + 1]);
    else if (opt == "--dir") dir = argv[i + 1];
    else if (opt == "--seed") seed = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
    else if (opt == "--library") library = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: soak [--games N] [--dir FOLDER] [--seed S] [--library protovartija.dll]\n");
      return 2;
    }
  }
#ifdef PV_BUILD_DIR
  // The default skin, as players see it, when the build has made its library.
  if (library.empty() && fs::exists(PV_BUILD_DIR "/game/protovartija.dll")) library = PV_BUILD_DIR "/game/protovartija.dll";
#endif
  std::printf("skin: %s\n", library.empty() ? "none (no pictures)" : library.c_str());
  const bool ownDir = dir.empty();
  if (ownDir) dir = (fs::temp_directory_path() / ("pv-soak-" + std::to_string(::getpid()))).string();
  robust::FolderLayout layout;
  if (!library.empty()) layout.gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n";
  robust::WriteGameFolder(dir, layout);
  if (!library.empty()) fs::copy_file(library, fs::path(dir) / "protovartija.dll", fs::copy_options::overwrite_existing);

  int rc = 0;
  {
    robust::HeadlessGame g(dir, seed);
    if (!g.start()) {
      std::fprintf(stderr, "the game did not start\n");
      return 1;
    }
    Soak soak(g, seed);
    long afterFirst = 0, afterTenth = 0;
    try {
      for (int i = 0; i < games; ++i) {
        soak.playOne();
        if (i == 0) afterFirst = residentKiB();
        if (i == 9) afterTenth = residentKiB();
        if ((i + 1) % 100 == 0) std::printf("%d games, resident %ld KiB\n", i + 1, residentKiB());
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game %d stopped: %s\n", soak.counts.games + 1, e.what());
      rc = 1;
    }
    const long atEnd = residentKiB();
    const Counts& c = soak.counts;
    std::printf("games %d, answers %d, level changes %d, full cycles %d, saves %d, continued %d, helps %d\n", c.games,
                c.answers, c.levels, c.cycles, c.saves, c.continues, c.helps);
    std::printf("resident: after game 1 %ld KiB, after game 10 %ld KiB, at the end %ld KiB (%+.1f%% from game 1)\n",
                afterFirst, afterTenth, atEnd, afterFirst ? 100.0 * (atEnd - afterFirst) / afterFirst : 0.0);
    std::printf("messages shown: %zu\n", g.messages.size());
    for (std::size_t i = 0; i < g.messages.size() && i < 5; ++i) std::printf("  %s\n", g.messages[i].c_str());
#ifdef PV_SOAK_ASAN
    std::printf("AddressSanitizer build: resident size not judged (run with ASAN_OPTIONS=quarantine_size_mb=0 to see it flat)\n");
    const bool judgeResident = false;
#else
    const bool judgeResident = true;
#endif
    if (rc == 0 && judgeResident && games >= 100 && atEnd > afterFirst + afterFirst / 20) {
      std::fprintf(stderr, "resident memory grew by more than 5%% after the first game\n");
      rc = 1;
    }
    if (!g.messages.empty()) rc = 1;
  }
  if (ownDir) fs::remove_all(dir);
  return rc;
}
