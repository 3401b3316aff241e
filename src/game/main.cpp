// ProtoVartija: the program entry.
#include <cstdio>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "game/game.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

// The game's fonts live in its folder; a missing one is reported and the game goes on with
// whatever the toolkit can find.
void checkFont(ui::App& app, const std::string& relative) {
  if (platform::registerFont(relative)) return;
  app.messageBox(core::cp("failas \"") + relative + core::cp("\" nerastas, todėl ProtoVartija gali veikti prastai.") +
                 "\n" + core::cp("Prašome įdiegti ProtoVartija per naujo."));
}

}  // namespace

int main() {
  const std::string dir = platform::currentDirectory();
  ui::App::Options options;
  options.fontDir = dir + "/fonts";
  ui::App app(options);
  try {
    checkFont(app, "fonts/MS Sans Serif.fon");
    checkFont(app, "fonts/tahoma.ttf");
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
