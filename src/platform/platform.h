// What the operating system does for the game and its setup helper: files, opening documents
// and addresses in the user's programs, starting programs, special folders, fonts and
// shortcuts. One interface, implemented once per system (platform_posix.cpp,
// platform_windows.cpp); the build picks the file. Nothing here depends on the rest of the
// program, so the core's file formats sit on top of it.
// Paths and texts here are native UTF-8, not code page 1257. On Windows a path may use '/' or
// '\\' between its parts and is handed to the system's wide-character calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a file could not be read or written; the core turns it into the player's message.
struct FileFailure {
  enum class Step { Open, TooLarge, Read, Write } step;
  enum class Cause { Other, NoSpace, NoPermission } cause;
  std::string path;
};

// The whole content of a regular file (never a pipe or device); throws FileFailure.
std::string readWholeFile(const std::string& path);
// The first `maxLines` lines of a regular text file (breaks CR LF, LF or CR), each cut to
// `maxLineLength` bytes; the rest of the file is never held in memory. Throws FileFailure.
std::vector<std::string> readFileLines(const std::string& path, std::size_t maxLines, std::size_t maxLineLength);
// Temp file in the same folder, write all, flush to disk, rename over the target. Throws
// FileFailure and leaves the old file untouched on any failure (full disk, read-only).
void writeFileAtomic(const std::string& path, std::string_view data);

// Removes the temporaries that writeFileAtomic left in `folder` when its process was killed
// mid-write: "<name>.tmp<pid>-<n>-<n>" of a process that no longer runs, for a <name> in
// `names` (every name when `names` is empty). Returns how many were removed.
int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

bool fileExists(const std::string& path);  // a regular file (or a link to one)
// The size of a regular file; empty when it is not one or cannot be asked.
std::optional<std::uint64_t> fileSize(const std::string& path);
bool dirExists(const std::string& path);

struct FolderEntry {
  std::string name;  // UTF-8, no folder part
  bool isFile = false;
  bool isDirectory = false;
};
// The entries of a folder, "." and ".." left out, in no particular order; empty when the
// folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool makeFolders(const std::string& path);
bool removeFile(const std::string& path);
bool removeFolder(const std::string& path);  // an empty one

// The shell's "open" for a web address, a mail link or a file: hands it to the desktop's
// opener without waiting for it. False when the opener could not be started.
bool openDocument(const std::string& target);

// Starts a program in its own session with the given working folder and does not wait.
// A bare file name is looked up in workingDir, never on the search path.
bool startProgram(const std::string& executable, const std::string& workingDir);

// A path as this system writes it, for the player's messages: the game joins its parts with
// '/', the current folder may bring '\\'; shown with the system's separator only ('\\' on
// Windows, '/' elsewhere) and no doubled ones (a network path's leading pair stays).
std::string displayPath(const std::string& path);

std::string ownExecutablePath();  // empty when unknown
std::string currentDirectory();   // empty when unknown

// The game's fonts for the game's own process. On Windows they are added for this process
// only and removed again; on Linux the toolkit loads them straight from the game folder, so
// registering only checks that the file can be read.
bool registerFont(const std::string& path);
void removeFont(const std::string& path);

// Font files to try when the game's own are missing, in order of preference.
std::vector<std::string> fallbackFonts(bool preferTahoma);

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

// --- Windows shell services for the setup helper (false / empty elsewhere) ---

// The shell's object library for this thread (apartment-threaded), for the shortcut. Held for
// the whole run of the setup helper.
class ShellSession {
 public:
  ShellSession();
  ~ShellSession();
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The desktop folder from the shell's special-folder lookup; empty when it cannot be found.
std::string shellDesktopFolder();

struct Shortcut {
  std::string target;      // the program
  std::string workingDir;  // as given, trailing separator included
  std::string iconFile;
  int iconIndex = 0;
  int showCommand = 0;  // the shell's show command stored in the link
};
// Writes a shell link file at `linkPath` with no arguments, no description and no hot key.
// An empty string on success, else what went wrong (for the setup's report).
std::string writeShortcut(const std::string& linkPath, const Shortcut& link);

// Adds a font for every program of the session and tells the top-level windows about it;
// a window that does not answer within `timeoutMs` is not waited for.
bool registerFontForSession(const std::string& path, unsigned timeoutMs);

// The shell's "open" on a program: a bare name is taken from the current folder (never the
// search path), started with no parameters, the current folder as its working folder and a
// normal window. False when the shell reports a failure.
bool shellOpenProgram(const std::string& executable);

}  // namespace platform
