// What the operating system does for the game and its setup helper: opening documents and
// addresses in the user's programs, starting programs, special folders and fonts.
// Paths and texts here are native (UTF-8 file names), not code page 1257.
#pragma once

#include <string>

namespace platform {

// The shell's "open" for a web address, a mail link or a file: hands it to the desktop's
// opener without waiting for it. False when the opener could not be started.
bool openDocument(const std::string& target);

// Starts a program in its own session with the given working folder and does not wait.
// A bare file name is looked up in workingDir, never on the search path.
bool startProgram(const std::string& executable, const std::string& workingDir);

std::string ownExecutablePath();  // empty when unknown
std::string currentDirectory();   // empty when unknown

// The toolkit loads the game's fonts straight from the game folder, so registering only
// checks that the file can be read; removing has nothing to undo.
bool registerFont(const std::string& path);
void removeFont(const std::string& path);

// The user's desktop folder as the freedesktop user-dirs file names it, else ~/Desktop;
// empty when no such folder exists.
std::string desktopFolder();
// Where a user's own fonts go ($XDG_DATA_HOME/fonts or ~/.local/share/fonts); empty without a home.
std::string userFontFolder();
// Rebuilds the font cache of the user's font folder when fc-cache exists; waits for it.
bool refreshFontCache();

// The desktop's counterpart of a shortcut: a launcher file (freedesktop .desktop entry) at
// `path` that starts `executable` in `workingDir`. Written whole; false on any failure.
bool writeLauncher(const std::string& path, const std::string& name, const std::string& executable,
                   const std::string& workingDir, const std::string& icon);

}  // namespace platform
