#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "core/cp1257.h"

namespace core {
namespace {

// Nothing the game reads comes near this; a larger file is damaged or hostile.
constexpr off_t kMaxFileSize = off_t(256) * 1024 * 1024;

[[noreturn]] void fail(const char* utf8Message, const std::string& path, int err = 0) {
  std::string msg = cp(utf8Message) + pathForMessage(path);
  if (err == ENOSPC || err == EDQUOT)
    msg += cp(" (diske nebėra vietos)");
  else if (err == EACCES || err == EPERM || err == EROFS)
    msg += cp(" (nėra leidimo)");
  throw FileError(msg, path);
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

}  // namespace

FileError::FileError(std::string message, std::string p)
    : std::runtime_error(std::move(message)), path(std::move(p)) {}

std::string pathForMessage(const std::string& path) { return fromUtf8(path).value_or(path); }

std::optional<std::string> tryReadFile(const std::string& path) {
  try {
    return readWholeFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::string readWholeFile(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe planted under a file's name would wait for a
  // writer for ever; such a file is refused below as not regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("Nepavyko atidaryti failo: ", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("Nepavyko atidaryti failo: ", path);
  }
  if (st.st_size > kMaxFileSize) {
    ::close(fd);
    fail("Failas per didelis: ", path);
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
      fail("Nepavyko perskaityti failo: ", path, err);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    if (static_cast<off_t>(data.size()) > kMaxFileSize) {  // grew while being read
      ::close(fd);
      fail("Failas per didelis: ", path);
    }
  }
  ::close(fd);
  return data;
}

void writeFileAtomic(const std::string& path, std::string_view data) {
  struct stat old {};
  bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) fail("Nepavyko įrašyti failo: ", path, EISDIR);

  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = tempNameFor(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail("Nepavyko įrašyti failo: ", path, errno);

  // The player's own permissions on the file survive the rewrite.
  if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);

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
    fail("Nepavyko įrašyti failo: ", path, err);
  }
  // Make the rename itself durable. The new content is already in place, so a folder that
  // cannot be synced is not reported as a failed write.
  int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dirExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
