// protovartija: starts the installed game in the player's own game folder, making or refreshing
// that folder first. The game and its data are found from where this program lies, so the whole
// installation can move to another prefix.
#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cp1257.h"
#include "core/game_fonts.h"
#include "launcher/player_folder.h"
#include "ui/ui.h"

#ifndef PV_LAUNCHER_DATA_DIR
#error "PV_LAUNCHER_DATA_DIR: the installed game folder, relative to this program's folder or absolute"
#endif
#ifndef PV_LAUNCHER_PROGRAM
#error "PV_LAUNCHER_PROGRAM: the installed game program, relative to this program's folder or absolute"
#endif

namespace {

// The game's code page for the toolkit; a character it lacks (in a path) becomes '?'.
std::string forTheToolkit(const std::string& utf8) {
  if (auto whole = core::fromUtf8(utf8)) return *whole;
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const auto one = core::fromUtf8(std::string_view(utf8).substr(i, n));
    out += one ? *one : "?";
    i += n;
  }
  return out;
}

// The player may have started us from a menu, with no terminal to read: the message goes to the
// game's own message box (drawn with the installed fonts, which have the Lithuanian letters) as
// well as to the standard error.
int tell(const launcher::Problem& problem, const std::string& dataDir) {
  std::fprintf(stderr, "protovartija: %s\n", problem.message.c_str());
  // Without a display SDL falls back to drawing off screen, where nobody could answer the box.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") return 1;
  try {
    ui::App::Options options;
    const core::FontChoice fonts = core::GameFontFiles(dataDir);
    options.msSansSerifFiles = fonts.msSansSerif;
    options.tahomaFiles = fonts.tahoma;
    ui::App app(options);
    app.title = "ProtoVartija";
    app.showError(forTheToolkit(problem.message));
  } catch (const std::exception&) {
    // No display: the standard error has it.
  }
  return 1;
}

std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string installedPath(const std::string& ownFolder, const char* configured) {
  const std::string p = configured;
  return p.empty() || p[0] == '/' ? p : ownFolder + "/" + p;
}

std::string accountHome() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "Naudojimas: %s\n(ProtoVartija neturi parinkčių; žr. man protovartija)\n", argv[0]);
    return 2;
  }
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string own = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  const std::string ownFolder = own.substr(0, own.find_last_of('/'));

  const std::string dataPath = installedPath(ownFolder, PV_LAUNCHER_DATA_DIR);
  const std::string programPath = installedPath(ownFolder, PV_LAUNCHER_PROGRAM);
  const std::string data = canonical(dataPath);
  const std::string program = canonical(programPath);
  const auto tell = [&](const launcher::Problem& problem) { return ::tell(problem, data.empty() ? dataPath : data); };
  if (data.empty()) return tell(launcher::NotInstalled(dataPath));
  if (program.empty() || ::access(program.c_str(), X_OK) != 0) return tell(launcher::NotInstalled(programPath));

  const std::string folder = launcher::PlayerFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), accountHome());
  if (folder.empty()) return tell(launcher::NoHome());
  if (auto problem = launcher::MakePlayerFolder(data, folder)) return tell(*problem);
  int lock = -1;
  if (auto problem = launcher::LockPlayerFolder(folder, lock)) return tell(*problem);
  const std::string real = canonical(folder);
  if (launcher::GameRunsIn(program, real)) return tell(launcher::AlreadyRunning());
  if (auto problem = launcher::RefreshPlayerFolder(data, folder)) return tell(*problem);

  if (::chdir(real.c_str()) != 0) return tell(launcher::CannotStart(real, errno));
  char* const args[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), args);  // the lock's descriptor goes with it
  return tell(launcher::CannotStart(program, errno));
}
