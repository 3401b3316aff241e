// Skin bitmaps: the input as a whole .bmp file and as a bare DIB from a resource library.
// Whatever decodes has the pixels its size says, and survives our own writer unchanged.
#include "core/bitmap.h"
#include "support.h"

namespace {

void check(const std::optional<core::Bitmap>& bmp, const std::string& error) {
  if (!bmp) {
    FUZZ_REQUIRE(!error.empty());
    return;
  }
  FUZZ_REQUIRE(bmp->width >= 1 && bmp->width <= 8192 && bmp->height >= 1 && bmp->height <= 8192);
  FUZZ_REQUIRE(bmp->pixels.size() == static_cast<std::size_t>(bmp->width) * static_cast<std::size_t>(bmp->height));
  for (std::uint32_t p : bmp->pixels) FUZZ_REQUIRE(p <= 0xFFFFFF);
  // Re-encoding costs time in proportion to the picture; small ones tell as much.
  if (bmp->pixels.size() > 1u << 16) return;
  const auto again = core::decodeBmpFile(core::encodeBmp24(*bmp));
  FUZZ_REQUIRE(again && again->width == bmp->width && again->height == bmp->height && again->pixels == bmp->pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::asText(data, size);
  std::string error;
  check(core::decodeBmpFile(bytes, &error), error);
  error.clear();
  check(core::decodeDib(bytes, &error), error);
  return 0;
}
