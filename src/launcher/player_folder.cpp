#include "launcher/player_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace launcher {
namespace {

// The installed data the game only reads, reached through links of these names.
constexpr std::array<const char*, 5> kLinkedData = {"kls", "klausimai.txt", "avi", "fonts", "protovartija.dll"};
// The player's own folders, and the starting files copied once from the installed folder.
constexpr std::array<const char*, 3> kOwnFolders = {"user", "svs", "skins"};
constexpr std::array<const char*, 2> kStartingFiles = {"user/pl.us", "game.cfg"};
// Temporary folders of the launcher beside the player's folder: "<prefix><pid>-XXXXXX".
constexpr std::string_view kNewFolderPrefix = ".protovartija.new-";

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "diske nebeliko vietos";
    case EACCES:
    case EPERM:
      return "nėra teisės ten rašyti";
    case EROFS:
      return "diskas skirtas tik skaityti";
    case ENOTDIR:
      return "kelyje vietoje aplanko yra failas";
    default:
      return std::string("sistemos klaida (") + std::strerror(error) + ")";
  }
}

Problem cannotMake(const std::string& folder, const std::string& where, int error) {
  return {"Nepavyko sukurti ProtoVartijos aplanko " + quoted(folder) + ": " + reason(error) + " (" + where +
          "). Niekas nepakeista."};
}

Problem cannotUpdate(const std::string& folder, const std::string& where, int error) {
  return {"Nepavyko atnaujinti ProtoVartijos aplanko " + quoted(folder) + ": " + reason(error) + " (" + where +
          "). Jūsų rezultatai, išsaugoti žaidimai ir nustatymai liko nepakeisti."};
}

Problem fileInTheWay(const std::string& path) {
  return {"Ten, kur turi būti ProtoVartijos aplankas " + quoted(path) +
          ", yra failas. ProtoVartija jo nekeičia: pervadinkite ar perkelkite jį ir paleiskite žaidimą iš naujo."};
}

std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isFolder(const std::string& path) {  // links followed: a folder the player moved elsewhere counts
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> linkTarget(const std::string& path) {
  std::array<char, PATH_MAX> buf{};
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// One step of filling or refreshing a folder failed: what it was doing, and errno.
struct StepFailure {
  std::string where;
  int error;
  bool inTheWay = false;  // a file where a folder of ours belongs
};

using Step = std::optional<StepFailure>;

Step failed(const std::string& where, int error = errno) { return StepFailure{where, error}; }

// A folder of the player's: made when missing; a file (or a link to nothing) in its place stops.
Step ownFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return std::nullopt;
  const int err = errno;
  if (err == EEXIST) {
    if (isFolder(path)) return std::nullopt;
    return StepFailure{path, ENOTDIR, true};
  }
  return failed(path, err);
}

// Points `link` at `target` by a new link renamed over the old one, so that no moment passes
// without a link. A real file or folder under that name is the player's and stays.
Step placeLink(const std::string& target, const std::string& link) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return std::nullopt;
    if (linkTarget(link) == target) return std::nullopt;
  } else if (errno != ENOENT) {
    return failed(link);
  }
  const std::string fresh = parentOf(link) + "/.link-" + std::to_string(::getpid()) + ".tmp";
  ::unlink(fresh.c_str());
  if (::symlink(target.c_str(), fresh.c_str()) != 0) return failed(link);
  if (::rename(fresh.c_str(), link.c_str()) != 0) {
    const int err = errno;
    ::unlink(fresh.c_str());
    return failed(link, err);
  }
  return std::nullopt;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Step readAll(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) {
    ::close(fd);
    return failed(path, EINVAL);
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return failed(path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::nullopt;
}

// Copies a starting file when the player has none under that name: written whole to a
// temporary, flushed, then linked into place, which never replaces a file that appeared meanwhile.
Step copyWhenMissing(const std::string& source, const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return std::nullopt;
  if (errno != ENOENT) return failed(target);
  if (::stat(source.c_str(), &st) != 0) return std::nullopt;  // nothing to start from: the game copes
  std::string data;
  if (Step s = readAll(source, data)) return s;
  const std::string tmp = target + ".new-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return failed(target);
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::link(tmp.c_str(), target.c_str()) != 0 && errno != EEXIST) {
    ok = false;
    err = errno;
  }
  ::unlink(tmp.c_str());
  return ok ? std::nullopt : failed(target, err);
}

bool processRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// What a launcher stopped half-way leaves: a link ".link-<pid>.tmp" or a copy "<file>.new-<pid>"
// of a process that no longer runs. A stray link in skins/ would even be listed as a skin.
void removeStaleTemporaries(const std::string& dir) {
  for (const std::string& name : entriesOf(dir)) {
    std::string digits;
    struct stat st {};
    const std::string path = dir + "/" + name;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode) && startsWith(name, ".link-") && name.size() > 10 && name.ends_with(".tmp")) {
      digits = name.substr(6, name.size() - 10);
    } else if (const auto at = name.rfind(".new-"); S_ISREG(st.st_mode) && at != std::string::npos) {
      digits = name.substr(at + 5);
    }
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!processRuns(static_cast<pid_t>(std::stol(digits)))) ::unlink(path.c_str());
  }
}

// Everything the player's folder holds besides what the game writes itself.
Step fill(const std::string& installed, const std::string& folder) {
  for (const char* dir : {"", "/user", "/skins"}) removeStaleTemporaries(folder + dir);
  for (const char* name : kOwnFolders) {
    if (Step s = ownFolder(folder + "/" + name)) return s;
  }
  for (const char* name : kStartingFiles) {
    if (Step s = copyWhenMissing(installed + "/" + name, folder + "/" + name)) return s;
  }
  for (const char* name : kLinkedData) {
    const std::string target = installed + "/" + name;
    const std::string link = folder + "/" + name;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      if (Step s = placeLink(target, link)) return s;
    } else if (const auto old = linkTarget(link); old && startsWith(*old, installed + "/") && !isFolder(link)) {
      ::unlink(link.c_str());  // the installation no longer has it
    }
  }
  const std::string skins = installed + "/skins";
  for (const std::string& name : entriesOf(skins)) {
    if (name[0] == '.' || !isFolder(skins + "/" + name)) continue;
    if (Step s = placeLink(skins + "/" + name, folder + "/skins/" + name)) return s;
  }
  // Links to skins an upgrade removed would only point at nothing.
  for (const std::string& name : entriesOf(folder + "/skins")) {
    const std::string link = folder + "/skins/" + name;
    const auto target = linkTarget(link);
    if (target && startsWith(*target, skins + "/") && !isFolder(link)) ::unlink(link.c_str());
  }
  return std::nullopt;
}

// Temporary folders of launchers that were stopped half-way (power cut, killed) would stay for ever.
void removeStaleNewFolders(const std::string& parent) {
  for (const std::string& name : entriesOf(parent)) {
    if (!startsWith(name, std::string(kNewFolderPrefix))) continue;
    const std::string rest = name.substr(kNewFolderPrefix.size());
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '-' || pid == ::getpid() || processRuns(static_cast<pid_t>(pid))) continue;
    struct stat st {};
    const std::string path = parent + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // removes links themselves, never what they point at
  }
}

// mkdir -p for the folders above the player's (~/.local/share and the like).
Step makeParents(const std::string& path) {
  if (path.empty() || path == "/" || isFolder(path)) return std::nullopt;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // Another launcher started at the same moment may have made it since we looked.
    if (isFolder(path)) return std::nullopt;
    return StepFailure{path, ENOTDIR, true};
  }
  if (Step s = makeParents(parentOf(path))) return s;
  if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && isFolder(path))) return std::nullopt;
  return failed(path);
}

}  // namespace

std::string PlayerFolderFor(const char* xdgDataHome, const char* home, const std::string& accountHome) {
  std::string base;
  if (xdgDataHome && xdgDataHome[0] == '/') {
    base = xdgDataHome;
  } else {
    std::string h = home && home[0] == '/' ? std::string(home) : accountHome;
    if (h.empty() || h[0] != '/') return {};
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    base = (h == "/" ? std::string() : h) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return (base == "/" ? std::string() : base) + "/protovartija";
}

Problem NoHome() {
  return {"Nerastas jūsų namų aplankas (nenurodytas HOME), todėl ProtoVartija neturi kur laikyti jūsų rezultatų, "
          "išsaugotų žaidimų ir nustatymų."};
}

Problem AlreadyRunning() {
  return {"ProtoVartija jau paleista. Vienu metu gali veikti tik viena ProtoVartija, kad nesusimaišytų jūsų "
          "rezultatai ir išsaugoti žaidimai."};
}

Problem NotInstalled(const std::string& path) {
  return {"Nerasti ProtoVartijos failai (" + quoted(path) + "). Prašome įdiegti ProtoVartiją iš naujo."};
}

Problem CannotStart(const std::string& program, int error) {
  return {"Nepavyko paleisti ProtoVartijos (" + quoted(program) + "): " + reason(error) +
          ". Prašome įdiegti ProtoVartiją iš naujo."};
}

std::optional<Problem> MakePlayerFolder(const std::string& installedDir, const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) {
    if (isFolder(folder)) return std::nullopt;
    return fileInTheWay(folder);
  }
  const std::string parent = parentOf(folder);
  if (Step s = makeParents(parent)) {
    if (s->inTheWay) return fileInTheWay(s->where);
    return cannotMake(folder, s->where, s->error);
  }
  removeStaleNewFolders(parent);

  std::string pattern = parent + "/" + std::string(kNewFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return cannotMake(folder, parent, errno);
  const std::string fresh = pattern;
  auto discard = [&] {
    std::error_code ec;
    std::filesystem::remove_all(fresh, ec);
  };
  if (Step s = fill(installedDir, fresh)) {
    discard();
    std::string where = s->where;
    if (startsWith(where, fresh)) where.replace(0, fresh.size(), folder);  // the name the player knows
    return cannotMake(folder, where, s->error);
  }
  if (::rename(fresh.c_str(), folder.c_str()) != 0) {
    const int err = errno;
    discard();
    // Another launcher started at the same moment was first: its folder is as good as ours.
    if (err == EEXIST || err == ENOTEMPTY || err == EISDIR || err == ENOTDIR) {
      return isFolder(folder) ? std::nullopt : std::optional<Problem>(fileInTheWay(folder));
    }
    return cannotMake(folder, folder, err);
  }
  if (const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
  return std::nullopt;
}

std::optional<Problem> RefreshPlayerFolder(const std::string& installedDir, const std::string& folder) {
  if (!isFolder(folder)) return fileInTheWay(folder);
  if (Step s = fill(installedDir, folder)) {
    if (s->inTheWay) return fileInTheWay(s->where);
    return cannotUpdate(folder, s->where, s->error);
  }
  return std::nullopt;
}

std::optional<Problem> LockPlayerFolder(const std::string& folder, int& descriptor) {
  descriptor = -1;
  // No O_CLOEXEC: the lock is handed on to the game.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return cannotUpdate(folder, folder, errno);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return AlreadyRunning();
    return cannotUpdate(folder, folder, err);
  }
  descriptor = fd;
  return std::nullopt;
}

bool GameRunsIn(const std::string& program, const std::string& folder, const std::string& procRoot) {
  for (const std::string& name : entriesOf(procRoot)) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(name) == ::getpid()) continue;
    const std::string base = procRoot + "/" + name;
    // Other users' processes cannot be read, and their games have folders of their own.
    if (linkTarget(base + "/exe") == program && linkTarget(base + "/cwd") == folder) return true;
  }
  return false;
}

}  // namespace launcher
