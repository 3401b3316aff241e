#include "core/files.h"

#include <cctype>

#include "core/cp1257.h"
#include "platform/platform.h"

namespace core {
namespace {

// The player's message for a failed read or write: what failed, the full path, and why
// when the system said so.
[[noreturn]] void fail(const platform::FileFailure& f) {
  const char* what = "Nepavyko įrašyti failo: ";
  switch (f.step) {
    case platform::FileFailure::Step::Open: what = "Nepavyko atidaryti failo: "; break;
    case platform::FileFailure::Step::TooLarge: what = "Failas per didelis: "; break;
    case platform::FileFailure::Step::Read: what = "Nepavyko perskaityti failo: "; break;
    case platform::FileFailure::Step::Write: break;
  }
  std::string msg = cp(what) + pathForMessage(f.path);
  if (f.cause == platform::FileFailure::Cause::NoSpace)
    msg += cp(" (diske nebėra vietos)");
  else if (f.cause == platform::FileFailure::Cause::NoPermission)
    msg += cp(" (nėra leidimo)");
  throw FileError(msg, f.path);
}

}  // namespace

FileError::FileError(std::string message, std::string p)
    : std::runtime_error(std::move(message)), path(std::move(p)) {}

std::string pathForMessage(const std::string& path) {
  const std::string shown = platform::displayPath(path);
  return fromUtf8(shown).value_or(shown);
}

std::optional<std::string> tryReadFile(const std::string& path) {
  try {
    return readWholeFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::string readForRewrite(const std::string& path) {
  const auto size = fileSize(path);
  if (size && *size > kRewriteBound)
    throw FileError(cp("Failas per didelis, todėl jis nekeičiamas: ") + pathForMessage(path), path);
  std::string text = readWholeFile(path);
  if (text.size() > kRewriteBound)  // grew since it was measured
    throw FileError(cp("Failas per didelis, todėl jis nekeičiamas: ") + pathForMessage(path), path);
  return text;
}

std::string readWholeFile(const std::string& path) {
  try {
    return platform::readWholeFile(path);
  } catch (const platform::FileFailure& f) {
    fail(f);
  }
}

std::vector<std::string> readFileLines(const std::string& path, std::size_t maxLines, std::size_t maxLineLength) {
  try {
    return platform::readFileLines(path, maxLines, maxLineLength);
  } catch (const platform::FileFailure& f) {
    fail(f);
  }
}

void writeFileAtomic(const std::string& path, std::string_view data) {
  try {
    platform::writeFileAtomic(path, data);
  } catch (const platform::FileFailure& f) {
    fail(f);
  }
}

int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  return platform::removeStaleTemporaries(folder, names);
}

std::optional<std::uint64_t> fileSize(const std::string& path) { return platform::fileSize(path); }

bool fileExists(const std::string& path) { return platform::fileExists(path); }

bool dirExists(const std::string& path) { return platform::dirExists(path); }

bool IsBitmapFontFile(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".fon" || ext == ".fnt";
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string gamePath(const std::string& gameDir, std::string_view relative) {
  std::string rel(relative);
  for (char& c : rel)
    if (c == '\\') c = '/';
  std::string dir = gameDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!rel.empty() && rel.front() != '/') rel.insert(rel.begin(), '/');
  if (dir == "/" && !rel.empty()) return rel;
  return dir + rel;
}

}  // namespace core
