#include "game/game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/game_fonts.h"
#include "core/question.h"
#include "core/readme.h"
#include "game/best_results_window.h"
#include "game/credits_window.h"
#include "game/dialogs.h"
#include "game/exit_dialog.h"
#include "game/game_folder_files.h"
#include "game/main_window.h"
#include "game/options_window.h"
#include "game/result_window.h"
#include "game/saved_games_window.h"
#include "game/skin_window.h"
#include "game/splash.h"
#include "platform/platform.h"

namespace game {

Addresses DefaultAddresses() {
  return Addresses{PV_GAME_SITE, PV_HELP_PAGE, PV_AUTHOR_MAIL, PV_RESULTS_SERVER};
}

namespace {
std::string folderOf(const std::string& file) {
#ifdef _WIN32
  const auto slash = file.find_last_of("/\\");  // Windows spells its own paths with backslashes
#else
  const auto slash = file.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}
}  // namespace

void CheckGameFonts(ui::App& app, const std::string& gameDir) {
  app.title = "ProtoVartija";
  for (const std::string& relative : core::kGameFonts) {
    const std::string path = core::gamePath(gameDir, relative);
    if (app.fontUsable(path) && platform::registerFont(path)) continue;
    app.messageBox(core::cp("failas \"") + relative + core::cp("\" nerastas, todėl ProtoVartija gali veikti prastai.") +
                   "\n" + core::cp("Prašome įdiegti ProtoVartija per naujo."));
  }
}

Game::Game(ui::App& application, GameOptions opts)
    : app(application),
      roundFiles_(std::make_unique<GameFolderFiles>(*this)),
      round(*roundFiles_),
      addresses(std::move(opts.addresses)),
      rng(opts.seed ? opts.seed
                       : static_cast<std::uint32_t>(
                             std::chrono::steady_clock::now().time_since_epoch().count())),
      programDir(opts.programDir.empty() ? folderOf(platform::ownExecutablePath()) : opts.programDir),
      opener_(std::move(opts.opener)),
      restarter_(std::move(opts.restarter)) {
  gameDir = opts.gameDir.empty() ? platform::currentDirectory() : opts.gameDir;
  while (gameDir.size() > 1 && gameDir.back() == '/') gameDir.pop_back();
}

Game::~Game() {
  // The application outlives the game in tests; its boxes must not reach back into it.
  if (app.mainWindow == mainWindow.get()) app.mainWindow = nullptr;
  app.messageBoxLook = nullptr;
}

int Game::randomBelow(int n) {
  if (n < 1) return 0;
  return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng));
}

namespace {
ui::Colour fromRgb(std::uint32_t v) { return ui::rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
}  // namespace

ui::Colour Game::TableColour() const { return fromRgb(colours.table()); }
ui::Colour Game::ButtonColour() const { return fromRgb(colours.button()); }
ui::Colour Game::FieldColour() const { return fromRgb(colours.field()); }

std::string Game::path(std::string_view relative) const { return core::gamePath(gameDir, relative); }

std::string Game::levelBankPath(int level) const { return core::QuestionFilePath(gameDir, level); }

std::string Game::libraryPath() const {
  const std::string own = programDir + "/protovartija.dll";
  return core::fileExists(own) ? own : path("\\protovartija.dll");
}

void Game::open(const std::string& target) {
  if (opener_) {
    opener_(target);
  } else if (!platform::openDocument(target)) {
    // Nothing would happen on the click otherwise; the player can still open the address.
    message(core::cp("Nepavyko atidaryti naršyklės. Šį adresą galite atidaryti patys: ") + target);
  }
}

void Game::restartProgram() {
  if (restarter_) {
    restarter_(gameDir);
  } else {
    platform::startProgram(platform::ownExecutablePath(), gameDir);
  }
  throw ui::ProgramEnd{0};
}

void Game::fatal(const std::string& text) {
  app.showError(text);
  throw ui::ProgramEnd{1};
}

void Game::message(const std::string& text) { app.messageBox(text); }

void Game::start() {
  app.title = "ProtoVartija";
  // A run killed while writing leaves its temporary beside the file; nothing else would ever
  // remove it.
  core::removeStaleTemporaries(gameDir, {"game.cfg", "key.cfg", "skaityk.txt"});
  core::removeStaleTemporaries(path("\\user"));
  core::removeStaleTemporaries(path("\\svs"));
  mainWindow = std::make_unique<MainWindow>(*this);
  app.mainWindow = mainWindow.get();
  app.messageBoxLook = [this] {
    ui::App::MessageBoxLook look;
    look.body = TableColour();
    look.button = ButtonColour();
    return look;
  };
  mainWindow->FormCreate();
  // Before the first window is shown, so that none is seen at another size first. A stored
  // scale this screen cannot hold is used at the largest it can; the setting stays for a
  // larger screen.
  const int fits = app.fittingScale(mainWindow->width, mainWindow->height);
  app.setScale(cfg.Scale > 0 ? std::min(cfg.Scale, fits) : app.automaticScale(mainWindow->width, mainWindow->height));
  splash = std::make_unique<SplashWindow>(*this);
  splash->FormCreate();
  savedGames = std::make_unique<SavedGamesWindow>(*this);
  bestResults = std::make_unique<BestResultsWindow>(*this);
  resultEntry = std::make_unique<ResultEntryWindow>(*this);
  options = std::make_unique<OptionsWindow>(*this);
  notice = std::make_unique<NoticeDialog>(*this);
  exitDialog = std::make_unique<ExitDialog>(*this);
  exhaustedNotice = std::make_unique<QuestionsExhaustedNotice>(*this);
  skinWindow = std::make_unique<SkinWindow>(*this);
  credits = std::make_unique<CreditsWindow>(*this);
  yesNo = std::make_unique<YesNoDialog>(*this);
  keyCapture = std::make_unique<KeyCaptureWindow>(*this);

  const std::string readme = path("\\skaityk.txt");
  if (!core::fileExists(readme)) {
    mainWindow->hide();
    options->centreOver(*mainWindow);
    options->showModal();
    mainWindow->show();
  }
  try {
    core::ReadmeText().saveToFile(readme);
  } catch (const core::FileError& e) {
    // A read-only game folder: the game still runs; the readme is only a courtesy.
    std::fprintf(stderr, "%s\n", core::toUtf8(e.what()).c_str());
  }
  if (cfg.LettersOn == 0) applyPlainLetters();
}

}  // namespace game
