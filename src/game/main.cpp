// ProtoVartija: the program entry.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/game_config.h"
#include "core/game_fonts.h"
#include "game/game.h"
#include "platform/platform.h"
#include "ui/ui.h"

int main() {
  const std::string dir = platform::currentDirectory();
  ui::App::Options options;
  const core::FontChoice fonts = core::GameFontFiles(dir);
  options.msSansSerifFiles = fonts.msSansSerif;
  options.tahomaFiles = fonts.tahoma;
  std::unique_ptr<ui::App> made;
  try {
    made = std::make_unique<ui::App>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s (%s)\n", core::toUtf8(core::cp("ProtoVartija: nėra ekrano, kuriame būtų galima parodyti langą")).c_str(),
                 e.what());
    return 1;
  }
  ui::App& app = *made;
  // The font messages come before game.cfg is read: at the scale the screen suggests.
  app.setScale(app.automaticScale(core::kMainWindowWidth, core::kMainWindowHeight));
  try {
    game::CheckGameFonts(app, dir);
    game::GameOptions go;
    go.gameDir = dir;
    game::Game g(app, go);
    g.start();
    app.run();
  } catch (const ui::ProgramEnd& end) {
    return end.code;
  }
  return 0;
}
