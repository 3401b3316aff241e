// The default skin's resource library: every bitmap it names is there and decodes or is
// refused with a reason; the skin's own names are looked up as the game does.
#include "core/bitmap.h"
#include "core/pe_resources.h"
#include "core/skin_colours.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto lib = core::ResourceLibrary::fromBytes(std::string(fuzz::asText(data, size)), &error);
  if (!lib) {
    FUZZ_REQUIRE(!error.empty());
    return 0;
  }
  for (const std::string& name : lib->bitmapNames()) {
    const auto dib = lib->bitmapDib(name);
    FUZZ_REQUIRE(dib.has_value());
    FUZZ_REQUIRE(dib->size() <= size);
    std::string why;
    const auto bmp = core::decodeDib(*dib, &why);
    FUZZ_REQUIRE(bmp || !why.empty());
  }
  for (const auto& [file, resource] : core::SkinSlots()) {
    if (const auto dib = lib->bitmapDib(resource)) (void)core::decodeDib(*dib);
  }
  return 0;
}
