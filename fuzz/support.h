// What every fuzz target shares: the input as text, a private scratch folder for readers that
// only take a path, and property checks that stop the run on the input that broke them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Aborts, so that libFuzzer keeps the input as a crash and the replay driver fails the test.
#define FUZZ_REQUIRE(cond)                                                                     \
  do {                                                                                         \
    if (!(cond)) {                                                                             \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

namespace fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, on a memory file system when there is one (writes are cheap
// there), removed when the process ends.
const std::string& scratchDir();
// Writes bytes to scratchDir()/name (plainly: this is test input, not a game file) and
// returns the full path. Aborts when the write fails.
std::string writeScratch(const std::string& name, std::string_view bytes);

// Takes one byte off the front of the input (0 when there is none).
std::uint8_t takeByte(std::string_view& input);

}  // namespace fuzz
