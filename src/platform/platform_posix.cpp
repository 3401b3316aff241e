// POSIX / freedesktop implementation of the operating-system services.
#include "platform/platform.h"

#include "platform/file_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <filesystem>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// --- files ---

// Nothing the game reads comes near this; a larger file is damaged or hostile.
constexpr off_t kMaxFileSize = off_t(256) * 1024 * 1024;

[[noreturn]] void fail(FileFailure::Step step, const std::string& path, int err = 0) {
  FileFailure::Cause cause = FileFailure::Cause::Other;
  if (err == ENOSPC || err == EDQUOT)
    cause = FileFailure::Cause::NoSpace;
  else if (err == EACCES || err == EPERM || err == EROFS)
    cause = FileFailure::Cause::NoPermission;
  throw FileFailure{step, cause, path};
}

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Unique within the process and, by the random part, between processes sharing the folder.
std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(salt) + "-" +
         std::to_string(counter++);
}

// --- programs, folders, launchers ---

// Children we started and do not wait for; reaped on later calls so that they do not
// linger as zombies for the whole run.
std::vector<pid_t>& detachedChildren() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapFinishedChildren() {
  auto& pids = detachedChildren();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Starts argv[0] (looked up on PATH only when `searchPath`), optionally in another folder
// and a new session, without inheriting our open descriptors beyond stdin/out/err.
// Returns the child's pid or -1.
pid_t spawn(const std::vector<std::string>& args, bool searchPath, const std::string& workingDir,
            bool newSession) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  bool ok = true;
  // The display connection and any open files stay ours.
  ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  if (!workingDir.empty()) ok = ok && posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) == 0;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0;
  ok = ok && posix_spawnattr_setsigdefault(&attr, &all) == 0;
  ok = ok && posix_spawnattr_setflags(&attr, flags) == 0;

  pid_t pid = -1;
  if (ok) {
    int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    if (rc != 0) pid = -1;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The value of one `XDG_..._DIR="..."` line, with a leading $HOME expanded; nullopt when the
// line is not that key or its value is not a usable absolute path.
std::optional<std::string> userDirValue(const std::string& line, const std::string& key,
                                        const std::string& home) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, key.size(), key) != 0) return std::nullopt;
  i += key.size();
  i = line.find_first_not_of(" \t", i);
  if (i == std::string::npos || line[i] != '=') return std::nullopt;
  std::string value = line.substr(i + 1);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
  std::size_t start = value.find_first_not_of(" \t");
  value = start == std::string::npos ? std::string() : value.substr(start);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) {
    std::string rest = value.substr(5);
    if (!rest.empty() && rest[0] != '/') return std::nullopt;  // "$HOMEX" is not home
    if (home.empty()) return std::nullopt;
    value = home + rest;
  }
  if (value.empty() || value[0] != '/') return std::nullopt;
  return stripTrailingSlashes(value);
}

// A desktop entry value: no line breaks may reach the file (they would start new keys).
bool plainValue(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// Quotes one argument of a desktop entry's Exec key; the reserved characters get a
// backslash inside double quotes, and the whole is then escaped again as a string value.
std::string execArgument(const std::string& arg) {
  std::string q = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    if (c == '%') {
      q += "%%";
      continue;
    }
    q += c;
  }
  q += '"';
  std::string out;
  for (char c : q) {
    if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

std::string escapeString(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

}  // namespace

namespace {

// Opens a regular file for reading. Without O_NONBLOCK, opening a named pipe planted under a
// file's name would wait for a writer for ever; such a file is refused as not regular.
int openRegular(const std::string& path, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(FileFailure::Step::Open, path, errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(FileFailure::Step::Open, path);
  }
  return fd;
}

}  // namespace

std::vector<std::string> readFileLines(const std::string& path, std::size_t maxLines, std::size_t maxLineLength) {
  struct stat st {};
  const int fd = openRegular(path, st);
  detail::LineCollector lines(maxLines, maxLineLength);
  char buf[65536];
  while (!lines.full()) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail(FileFailure::Step::Read, path, err);
    }
    if (n == 0) break;
    lines.feed(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return lines.finish();
}

std::string readWholeFile(const std::string& path) {
  struct stat st {};
  int fd = openRegular(path, st);
  if (st.st_size > kMaxFileSize) {
    ::close(fd);
    fail(FileFailure::Step::TooLarge, path);
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      fail(FileFailure::Step::Read, path, err);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    if (static_cast<off_t>(data.size()) > kMaxFileSize) {  // grew while being read
      ::close(fd);
      fail(FileFailure::Step::TooLarge, path);
    }
  }
  ::close(fd);
  return data;
}

void writeFileAtomic(const std::string& path, std::string_view data) {
  struct stat old {};
  bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) fail(FileFailure::Step::Write, path, EISDIR);

  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = tempNameFor(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail(FileFailure::Step::Write, path, errno);

  // The player's own permissions on the file survive the rewrite, but only those of a regular
  // file found without following a link: a link to a device or to someone else's file would
  // lend the new file its mode (a link to /dev/zero gave rw-rw-rw-). Otherwise the new file
  // keeps the usual default under the umask.
  struct stat own {};
  if (hadOld && ::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode)) (void)::fchmod(fd, own.st_mode & 07777);

  bool ok = writeAll(fd, data);
  int err = ok ? 0 : errno;
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    fail(FileFailure::Step::Write, path, err);
  }
  // Make the rename itself durable. The new content is already in place, so a folder that
  // cannot be synced is not reported as a failed write.
  int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  // A write still under way, perhaps of another instance, keeps its temporary.
  const auto processRuns = [](pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; };
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    std::string target;
    unsigned long id = 0;
    if (!detail::parseTemporary(e->d_name, target, id)) continue;
    if (!names.empty() && std::find(names.begin(), names.end(), target) == names.end()) continue;
    if (processRuns(static_cast<pid_t>(id))) continue;
    stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  int removed = 0;
  const std::string dir = folder == "/" ? std::string() : folder;
  for (const std::string& name : stale) {
    struct stat st {};
    const std::string p = dir + "/" + name;
    // Only a plain file: a folder or a link of that name is not a temporary of ours.
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(p.c_str()) == 0) ++removed;
  }
  return removed;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool dirExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FolderEntry> listFolder(const std::string& path) {
  std::vector<FolderEntry> out;
  DIR* d = ::opendir(path.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = (path == "/" ? path : path + "/") + name;
    struct stat st {};
    FolderEntry entry{name};
    if (::stat(full.c_str(), &st) == 0) {  // links count as what they point to
      entry.isFile = S_ISREG(st.st_mode);
      entry.isDirectory = S_ISDIR(st.st_mode);
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return out;
}

bool makeFolders(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return dirExists(path);
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool removeFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool openDocument(const std::string& target) {
  reapFinishedChildren();
  if (target.empty() || target.find('\0') != std::string::npos) return false;
  // A target starting with '-' would be read as an option by the opener.
  std::string arg = target[0] == '-' ? "./" + target : target;
  pid_t pid = spawn({"xdg-open", arg}, true, "", true);
  if (pid < 0) return false;
  detachedChildren().push_back(pid);
  return true;
}

bool startProgram(const std::string& executable, const std::string& workingDir) {
  reapFinishedChildren();
  if (executable.empty()) return false;
  std::string path = executable;
  if (path.find('/') == std::string::npos) path = (workingDir.empty() ? std::string(".") : workingDir) + "/" + path;
  if (access(path.c_str(), X_OK) != 0) return false;
  pid_t pid = spawn({path}, false, workingDir, true);
  if (pid < 0) return false;
  detachedChildren().push_back(pid);
  return true;
}

// A backslash is an ordinary letter of a name here.
std::string displayPath(const std::string& path) { return detail::joinSeparators(path, "/", '/'); }

std::string ownExecutablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string currentDirectory() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!getcwd(buf.data(), buf.size())) return {};
  return std::string(buf.data());
}

bool registerFont(const std::string& path) {
  return fileExists(path) && access(path.c_str(), R_OK) == 0;
}

void removeFont(const std::string& /*path*/) {}

std::vector<std::string> fallbackFonts(bool preferTahoma) {
  std::vector<std::string> fonts = {"/usr/share/wine/fonts/ssee1257.fon", "/usr/share/wine/fonts/tahoma.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  if (preferTahoma) std::swap(fonts[0], fonts[1]);
  return fonts;
}

std::string desktopFolder() {
  const std::string home = stripTrailingSlashes(envOr("HOME", ""));
  std::string configHome = envOr("XDG_CONFIG_HOME", "");
  if (configHome.empty() || configHome[0] != '/') configHome = home.empty() ? "" : home + "/.config";
  if (!configHome.empty()) {
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line, found;
    while (std::getline(in, line)) {
      if (auto v = userDirValue(line, "XDG_DESKTOP_DIR", home)) found = *v;  // the last one counts
    }
    if (!found.empty() && isDirectory(found)) return found;
  }
  if (!home.empty() && isDirectory(home + "/Desktop")) return home + "/Desktop";
  return {};
}

std::string userFontFolder() {
  std::string dataHome = envOr("XDG_DATA_HOME", "");
  if (!dataHome.empty() && dataHome[0] == '/') return stripTrailingSlashes(dataHome) + "/fonts";
  const std::string home = stripTrailingSlashes(envOr("HOME", ""));
  if (home.empty()) return {};
  return home + "/.local/share/fonts";
}

bool refreshFontCache() {
  const std::string folder = userFontFolder();
  if (folder.empty()) return false;
  pid_t pid = spawn({"fc-cache", "-f", folder}, true, "", false);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool writeLauncher(const std::string& path, const std::string& name, const std::string& executable,
                   const std::string& workingDir, const std::string& icon) {
  if (path.empty() || executable.empty()) return false;
  for (const auto* s : {&name, &executable, &workingDir, &icon}) {
    if (!plainValue(*s)) return false;
  }
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Version=1.0\n"
      << "Name=" << escapeString(name) << "\n"
      << "Exec=" << execArgument(executable) << "\n";
  if (!workingDir.empty()) out << "Path=" << escapeString(workingDir) << "\n";
  if (!icon.empty()) out << "Icon=" << escapeString(icon) << "\n";
  out << "Terminal=false\n";
  try {
    writeFileAtomic(path, out.str());
  } catch (const FileFailure&) {
    return false;
  }
  // Desktops start only launchers that are marked executable.
  return chmod(path.c_str(), 0755) == 0;
}

// The Windows shell's services have no counterpart here; the Linux setup helper does its own
// equivalents (launcher file, user font folder).
ShellSession::ShellSession() = default;
ShellSession::~ShellSession() = default;
std::string shellDesktopFolder() { return {}; }
std::string writeShortcut(const std::string&, const Shortcut&) { return "shell links exist only on Windows"; }
bool registerFontForSession(const std::string&, unsigned) { return false; }
bool shellOpenProgram(const std::string&) { return false; }

}  // namespace platform
