// A fresh folder per test, removed afterwards, for tests that read and write real files.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "core/files.h"

namespace testutil {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("pv-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path() const { return path_.string(); }
  // Only builds the path; nothing is created, so a test can also name a file that must not exist.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& data) const {
    core::writeFileAtomic(file(name), data);
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testutil
