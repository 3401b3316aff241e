// Writing silent clips in the RIFF/AVI container, in the kinds the game's clip reader takes:
// avimaker's delivered clip, and the clips the reader's tests and fuzz target read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace avimaker {

// Frames as palette indices, rows from the top.
struct AviSource {
  int width = 0;
  int height = 0;
  std::uint32_t microSecondsPerFrame = 100000;
  std::vector<std::uint32_t> palette;             // 0x00RRGGBB, 1 to 256 entries
  std::vector<std::vector<std::uint8_t>> frames;  // width * height indices each
};
enum class AviFormat {
  Raw8,   // BI_RGB, 8 bits with the palette, '00db' chunks
  Rle8,   // BI_RLE8, every frame complete (a key frame), '00dc' chunks
  Raw24,  // BI_RGB, 24 bits, the palette colours written out, '00db' chunks
};
// The whole file: 'avih', one 'vids' stream ('strh', 'strf'), 'movi' and 'idx1'.
// Throws std::invalid_argument when the source is inconsistent or larger than the reader takes.
std::string encodeAvi(const AviSource& source, AviFormat format);

}  // namespace avimaker
