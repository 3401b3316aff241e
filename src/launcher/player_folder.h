// The installed game's launcher: each player's own game folder beside the read-only installed
// one. The game reads and writes only its current folder, so the launcher gives it a folder of
// the player's where the files the game writes are real files (results, used-question marks,
// saved games, settings, the readme) and the installed, read-only data (question banks, phrases,
// the clip, fonts, the default skin's library, the skins) are symbolic links into the installed
// folder. The links are refreshed at every start, so an upgrade brings its new questions and
// skins while everything the player made stays. Linux only.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// Why the game cannot start, worded for the player (UTF-8).
struct Problem {
  std::string message;
};

// The player's folder: $XDG_DATA_HOME/protovartija when that is an absolute path, else
// <home>/.local/share/protovartija with home from $HOME, else from the user database
// (`accountHome`). Empty when there is no home at all.
std::string PlayerFolderFor(const char* xdgDataHome, const char* home, const std::string& accountHome);

// The message for a player without any home folder.
Problem NoHome();

// Makes the player's folder when it is missing: built whole in a temporary folder beside it and
// renamed into place, so that a failure (full or read-only disk, a stop half-way) never leaves a
// half-made folder, and two launchers started at once end up with one folder. Does nothing to a
// folder that exists.
std::optional<Problem> MakePlayerFolder(const std::string& installedDir, const std::string& folder);

// Brings an existing folder up to date with the installed data: the real folders and starting
// files that are missing, links to the installed data (pointed at the current installation), one
// link per installed skin, and no links left to skins the installation no longer has. Files and
// folders of the player's own, a skin or question folder the player put in place of a link
// included, are never touched. Call it while holding the folder's lock.
std::optional<Problem> RefreshPlayerFolder(const std::string& installedDir, const std::string& folder);

// Locks the folder for one running game: an exclusive lock on the folder itself, held by the
// returned descriptor. The descriptor is not closed on exec, so the lock passes into the game
// and lasts until the game ends. A second start meanwhile is told that the game runs.
std::optional<Problem> LockPlayerFolder(const std::string& folder, int& descriptor);

// True when a process of `program` (a canonical path) runs with `folder` (canonical) as its
// current folder: the game restarts itself (to switch its letters back on) without the launcher,
// and that instance does not hold the lock. `procRoot` is /proc.
bool GameRunsIn(const std::string& program, const std::string& folder, const std::string& procRoot = "/proc");

Problem AlreadyRunning();
Problem NotInstalled(const std::string& path);
Problem CannotStart(const std::string& program, int error);

}  // namespace launcher
