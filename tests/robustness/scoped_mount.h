// A small memory file system mounted for one test: a full disk (fill it), or a read-only
// folder (remount it). Mounting needs root with the right to mount; tests skip without it.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace robust {

class ScopedTmpfs {
 public:
  // Mounts a tmpfs of `bytes` on `dir` (created when missing). error() is empty on success.
  ScopedTmpfs(const std::string& dir, std::size_t bytes) : dir_(dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      error_ = std::string("mount tmpfs on ") + dir_ + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  const std::string& error() const { return error_; }

  bool makeReadOnly() {
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  // Fills the file system up to the last block with one file, so that the next write of any
  // size fails with "no space". Returns false when it could not.
  bool fill() {
    const std::string path = dir_ + "/.filler";
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    out.close();
    // The stream buffer may hold less than a block; top up byte by byte.
    std::ofstream more(path, std::ios::binary | std::ios::app);
    while (more.put('x')) more.flush();
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
  }

 private:
  std::string dir_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace robust
