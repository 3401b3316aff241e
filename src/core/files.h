// Reading and writing the game folder's files. Every write goes through writeFileAtomic so a
// crash or a full disk never leaves half a file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The message is Lithuanian (code page 1257) and names the full path, so the error box alone
// tells the player which file is at fault.
struct FileError : std::runtime_error {
  std::string path;
  FileError(std::string message, std::string path);
};

// The path as it can appear inside a code page 1257 message (file names on disk are UTF-8),
// written with the system's separator only (platform::displayPath).
std::string pathForMessage(const std::string& path);

std::string readWholeFile(const std::string& path);  // throws FileError
// The first `maxLines` lines of a text file (breaks CR LF, LF or CR, as LineList splits
// them), each cut to `maxLineLength` bytes; the rest of the file is never held in memory, so
// a huge or padded file costs no more than the lines a format can use. Throws FileError.
std::vector<std::string> readFileLines(const std::string& path, std::size_t maxLines, std::size_t maxLineLength);
std::optional<std::string> tryReadFile(const std::string& path);

// A file the game rewrites keeps what the game does not read of it; past this size it is not
// rewritten at all, so nothing of it is lost and no rewrite holds a huge file in memory.
inline constexpr std::uint64_t kRewriteBound = std::uint64_t(1) << 20;
// The whole text of a file that is to be rewritten. Throws FileError for a missing or
// unreadable file, and for one larger than kRewriteBound (the message says it is too large and
// stays as it is).
std::string readForRewrite(const std::string& path);

// Temp file in the same folder, write all, fsync, rename over the target, fsync the folder.
// Throws FileError and leaves the old file untouched on any failure (full disk, read-only).
void writeFileAtomic(const std::string& path, std::string_view data);

// Removes the temporaries that writeFileAtomic left in `folder` when its process was killed
// mid-write: "<name>.tmp<pid>-<n>-<n>" of a process that no longer runs, for a <name> in
// `names` (every name when `names` is empty). Returns how many were removed.
int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names = {});

bool fileExists(const std::string& path);  // a regular file (or a link to one)
// The size of a regular file without reading it; empty when it is not one or cannot be asked.
std::optional<std::uint64_t> fileSize(const std::string& path);
bool dirExists(const std::string& path);

// A single folder entry name: not empty, not "." or "..", no slash, backslash or NUL. Names that
// come from outside (skin names from game.cfg, typed save names) must pass it before they are
// put into a path.
bool IsPlainFileName(std::string_view name);

// A Windows bitmap font file (.fon or .fnt, any case): its glyphs are found by code page byte,
// not by Unicode character.
bool IsBitmapFontFile(std::string_view path);

// gameDir + relative, where relative is written the Windows way ("\kls\k1.kls").
std::string gamePath(const std::string& gameDir, std::string_view relative);

}  // namespace core
