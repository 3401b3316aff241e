// key.cfg: loaded as the options window does at start-up; codes that loaded are saved and read
// back unchanged.
#include "core/key_names.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::writeScratch("key.cfg", fuzz::asText(data, size));
  const core::KeyConfigLoad loaded = core::LoadKeyConfig(path);
  FUZZ_REQUIRE(loaded.exists);
  std::array<int, 5> codes{};
  bool all = true;
  for (std::size_t k = 0; k < 5; ++k) {
    if (loaded.codes[k]) {
      codes[k] = *loaded.codes[k];
      const std::string name = core::KeyNameOf(codes[k]);
      if (!name.empty()) FUZZ_REQUIRE(core::KeyCodeOf(name) == codes[k]);
    } else {
      all = false;
    }
  }
  FUZZ_REQUIRE(all == loaded.error.empty());
  core::SaveKeyConfig(path, codes);
  const core::KeyConfigLoad again = core::LoadKeyConfig(path);
  FUZZ_REQUIRE(again.error.empty());
  for (std::size_t k = 0; k < 5; ++k) FUZZ_REQUIRE(again.codes[k] == codes[k]);
  return 0;
}
