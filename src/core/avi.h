// Reading silent video clips in the RIFF/AVI container, the kinds the credits window plays:
// one video stream of uncompressed 8-bit (palettized) or 24-bit DIB frames, or RLE8 frames.
// The game only reads clips; tools/avimaker writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"

namespace core {

// The largest clip the reader takes (a writer refuses more).
inline constexpr int kAviMaxSide = 4096;
inline constexpr std::size_t kAviMaxFrames = 10000;

// A clip with every frame decoded, ready to be drawn.
struct AviClip {
  int width = 0;
  int height = 0;
  std::uint32_t microSecondsPerFrame = 0;
  std::vector<Bitmap> frames;
  // The timer interval that plays the clip at its own rate, kept within 10 ms .. 10 s so that
  // a made-up rate can neither flood the event loop nor freeze the picture.
  int frameMilliseconds() const;
};

// Every chunk size and offset is checked against the data, counts are bounded and the decoded
// clip must stay within a fixed pixel budget: a short, damaged or hostile file gives nullopt
// and, when asked, the reason (Lithuanian, in UTF-8; the player's messages convert it).
std::optional<AviClip> decodeAvi(std::string_view bytes, std::string* error = nullptr);

}  // namespace core
