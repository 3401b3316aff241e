// Diegiklis: run once from the game folder after installation. On Windows it puts a shortcut
// to the game on the desktop, registers the game's fonts and starts the game; on Linux a
// launcher file and the user's font folder stand in for the shortcut and the registration.
#include <cstdio>
#include <exception>
#include <memory>

#include "core/cp1257.h"
#include "core/game_fonts.h"
#include "platform/platform.h"
#include "setup/setup_steps.h"
#include "setup/shell_steps.h"
#include "setup/setup_window.h"
#include "ui/ui.h"

int main() {
#ifdef _WIN32
  // The shell's objects need their library on this thread for the whole run.
  const platform::ShellSession shell;
#endif
  const std::string dir = platform::currentDirectory();
  std::unique_ptr<ui::App> app;
  std::unique_ptr<setup::SetupWindow> window;
  try {
    ui::App::Options options;
    const core::FontChoice fonts = core::GameFontFiles(dir);
    options.msSansSerifFiles = fonts.msSansSerif;
    options.tahomaFiles = fonts.tahoma;
    app = std::make_unique<ui::App>(options);
    app->title = core::cp("ProtoVartija - Konfigūravimas");
    window = std::make_unique<setup::SetupWindow>(*app);
    app->setScale(setup::SetupScale(*app));
    window->centreOnScreen();
    window->show();
    app->processPending();
  } catch (const std::exception& e) {
    // Without a display the work is still worth doing; only the notice is lost.
    std::fprintf(stderr, "%s (%s)\n",
                 core::toUtf8(core::cp("Diegiklis: langas negali būti parodytas; konfigūruojama be jo")).c_str(),
                 e.what());
    window.reset();
    app.reset();
  }

#ifdef _WIN32
  const setup::ShellSetupResult result = setup::RunShellSetup(setup::ShellPlatformOps());
#else
  const setup::SetupResult result = setup::RunSetup(setup::PlatformOps());
#endif
  // Told only now, so that no question holds up the fonts or the game's start.
  if (app) setup::ShowProblems(*app, result.problems);
  const bool ok = result.problems.empty();

  if (app) app->processPending();
  window.reset();
  app.reset();
  return ok ? 0 : 1;
}
