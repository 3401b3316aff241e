// Reading and writing the game folder's files. Every write goes through writeFileAtomic so a
// crash or a full disk never leaves half a file behind.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// The message is Lithuanian (code page 1257) and names the full path, so the error box alone
// tells the player which file is at fault.
struct FileError : std::runtime_error {
  std::string path;
  FileError(std::string message, std::string path);
};

// The path as it can appear inside a code page 1257 message (file names on disk are UTF-8).
std::string pathForMessage(const std::string& path);

std::string readWholeFile(const std::string& path);  // throws FileError
std::optional<std::string> tryReadFile(const std::string& path);

// Temp file in the same folder, write all, fsync, rename over the target, fsync the folder.
// Throws FileError and leaves the old file untouched on any failure (full disk, read-only).
void writeFileAtomic(const std::string& path, std::string_view data);

bool fileExists(const std::string& path);  // a regular file (or a link to one)
bool dirExists(const std::string& path);

// A single folder entry name: not empty, not "." or "..", no slash, backslash or NUL. Names that
// come from outside (skin names from game.cfg, typed save names) must pass it before they are
// put into a path.
bool IsPlainFileName(std::string_view name);

// gameDir + relative, where relative is written the Windows way ("\kls\k1.kls").
std::string gamePath(const std::string& gameDir, std::string_view relative);

}  // namespace core
