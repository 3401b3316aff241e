// The credits animation avi/apie.avi: any input decodes within bounds or is refused with a
// reason; and small clips made from the input go through our writer and reader unchanged in
// each of the three frame formats.
#include "avi_writer.h"
#include "core/avi.h"
#include "support.h"

namespace {

void checkClip(const core::AviClip& clip) {
  FUZZ_REQUIRE(clip.width >= 1 && clip.height >= 1 && !clip.frames.empty());
  for (const core::Bitmap& f : clip.frames) {
    FUZZ_REQUIRE(f.width == clip.width && f.height == clip.height);
    FUZZ_REQUIRE(f.pixels.size() == static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  }
  FUZZ_REQUIRE(clip.frameMilliseconds() >= 10 && clip.frameMilliseconds() <= 10000);
}

void roundTrip(std::string_view input) {
  avimaker::AviSource src;
  src.width = fuzz::takeByte(input) % 9 + 1;
  src.height = fuzz::takeByte(input) % 9 + 1;
  const int colours = fuzz::takeByte(input) % 8 + 1;
  for (int i = 0; i < colours; ++i) {
    std::uint32_t c = 0;
    for (int k = 0; k < 3; ++k) c = c << 8 | fuzz::takeByte(input);
    src.palette.push_back(c);
  }
  const int frames = fuzz::takeByte(input) % 4 + 1;
  for (int f = 0; f < frames; ++f) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < src.width * src.height; ++i) px.push_back(static_cast<std::uint8_t>(fuzz::takeByte(input) % colours));
    src.frames.push_back(std::move(px));
  }
  for (const auto format : {avimaker::AviFormat::Raw8, avimaker::AviFormat::Rle8, avimaker::AviFormat::Raw24}) {
    std::string error;
    const auto clip = core::decodeAvi(avimaker::encodeAvi(src, format), &error);
    if (!clip) std::fprintf(stderr, "%s\n", error.c_str());
    FUZZ_REQUIRE(clip.has_value());
    checkClip(*clip);
    FUZZ_REQUIRE(clip->width == src.width && clip->height == src.height && clip->frames.size() == src.frames.size());
    for (std::size_t f = 0; f < src.frames.size(); ++f)
      for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
          FUZZ_REQUIRE(clip->frames[f].at(x, y) == src.palette[src.frames[f][static_cast<std::size_t>(y * src.width + x)]]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::asText(data, size);
  std::string error;
  if (const auto clip = core::decodeAvi(input, &error)) {
    checkClip(*clip);
  } else {
    FUZZ_REQUIRE(!error.empty());
  }
  roundTrip(input);
  return 0;
}
