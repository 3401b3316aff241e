#include "support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fuzz {
namespace {

std::string makeScratch() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = "/dev/shm";
  if (!fs::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path();
  std::string pattern = (base / "pv-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

struct Scratch {
  std::string dir = makeScratch();
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

const std::string& scratchDir() {
  static Scratch scratch;
  return scratch.dir;
}

std::string writeScratch(const std::string& name, std::string_view bytes) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  return path;
}

std::uint8_t takeByte(std::string_view& input) {
  if (input.empty()) return 0;
  const auto b = static_cast<std::uint8_t>(input.front());
  input.remove_prefix(1);
  return b;
}

}  // namespace fuzz
