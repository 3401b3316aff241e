// A skin's spalvos.txt: the six values, and the colours every window is painted with.
#include "core/skin_colours.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::writeScratch("spalvos.txt", fuzz::asText(data, size));
  const core::SkinColours c = core::LoadSkinColours(path);
  FUZZ_REQUIRE(c.table() <= 0xFFFFFF && c.button() <= 0xFFFFFF);
  const std::uint32_t b = c.button(), f = c.field();
  for (int shift : {0, 8, 16}) FUZZ_REQUIRE(((f >> shift) & 0xFF) == ((((b >> shift) & 0xFF) + 20) & 0xFF));
  return 0;
}
