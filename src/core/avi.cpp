#include "core/avi.h"

#include <algorithm>
#include <stdexcept>

#include "core/le_bytes.h"

namespace core {
namespace {

// An animation clip is a few dozen small frames; these bounds leave room for far larger ones
// while keeping a made-up header from costing more than a modest amount of memory and time.
constexpr std::int64_t kMaxSide = kAviMaxSide;
constexpr std::size_t kMaxFrames = kAviMaxFrames;
constexpr std::uint64_t kMaxTotalPixels = std::uint64_t{1} << 24;
constexpr int kMaxListDepth = 4;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyFrame = 0x10;

struct Failure {
  const char* why;
};
[[noreturn]] void fail(const char* why) { throw Failure{why}; }

using le::s32;
using le::u16;
using le::u32;
using le::u8;

struct Chunk {
  std::string_view id;    // four characters
  std::string_view data;  // exactly `size` bytes, inside the file
};

// The chunks that lie in `area`, each checked to end inside it. A missing pad byte after the
// last chunk is tolerated, as many writers leave it out.
std::vector<Chunk> chunksOf(std::string_view area) {
  std::vector<Chunk> out;
  std::size_t pos = 0;
  while (pos < area.size()) {
    if (area.size() - pos < 8) fail("bloko antraštė nepilna");
    const std::uint32_t size = u32(area, pos + 4);
    if (size > area.size() - pos - 8) fail("blokas išeina už savo sąrašo galo");
    out.push_back({area.substr(pos, 4), area.substr(pos + 8, size)});
    if (out.size() > 4 * kMaxFrames + 64) fail("per daug blokų");
    pos += 8 + std::size_t{size};
    if (size % 2 != 0 && pos < area.size()) ++pos;
  }
  return out;
}

// A LIST chunk's type and contents; nullopt for other chunks.
std::optional<std::pair<std::string_view, std::string_view>> listOf(const Chunk& c) {
  if (c.id != "LIST") return std::nullopt;
  if (c.data.size() < 4) fail("sąrašas nepilnas");
  return std::make_pair(c.data.substr(0, 4), c.data.substr(4));
}

struct Stream {
  int number = -1;  // position among the streams: the chunk ids' two leading digits
  std::uint32_t scale = 0, rate = 0;
  std::string_view format;  // the 'strf' contents
};

struct Headers {
  std::uint32_t microSecondsPerFrame = 0;
  Stream video;
};

Headers readHeaders(std::string_view hdrl) {
  Headers h;
  bool haveMain = false;
  int streamNumber = 0;
  for (const Chunk& c : chunksOf(hdrl)) {
    if (c.id == "avih") {
      if (c.data.size() < 40) fail("pagrindinė antraštė nepilna");
      h.microSecondsPerFrame = u32(c.data, 0);
      haveMain = true;
      continue;
    }
    auto list = listOf(c);
    if (!list || list->first != "strl") continue;
    const int number = streamNumber++;
    if (streamNumber > 100) fail("per daug srautų");
    if (h.video.number >= 0) continue;
    std::string_view strh, strf;
    bool haveStrh = false, haveStrf = false;
    for (const Chunk& s : chunksOf(list->second)) {
      if (s.id == "strh" && !haveStrh) {
        strh = s.data;
        haveStrh = true;
      } else if (s.id == "strf" && !haveStrf) {
        strf = s.data;
        haveStrf = true;
      }
    }
    if (!haveStrh) fail("sraute nėra antraštės");
    if (strh.size() < 48) fail("srauto antraštė nepilna");
    if (strh.substr(0, 4) != "vids") continue;
    if (!haveStrf) fail("vaizdo sraute nėra formato");
    h.video.number = number;
    h.video.scale = u32(strh, 20);
    h.video.rate = u32(strh, 24);
    h.video.format = strf;
  }
  if (!haveMain) fail("nėra pagrindinės antraštės");
  if (h.video.number < 0) fail("animacijoje nėra vaizdo srauto");
  return h;
}

struct Format {
  int width = 0, height = 0;
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
};

Format readFormat(std::string_view strf) {
  if (strf.size() < 40) fail("kadrų formatas nepilnas");
  const std::uint32_t headerSize = u32(strf, 0);
  if (headerSize < 40 || headerSize > strf.size()) fail("kadrų formato antraštės dydis netinkamas");
  Format f;
  std::int64_t w = s32(strf, 4), h = s32(strf, 8);
  f.topDown = h < 0;
  if (f.topDown) h = -h;
  if (w <= 0 || h <= 0) fail("kadruose nėra taškų");
  if (w > kMaxSide || h > kMaxSide) fail("kadrai per dideli");
  f.width = static_cast<int>(w);
  f.height = static_cast<int>(h);
  if (u16(strf, 12) != 1) fail("kadrai turi turėti vieną plokštumą");
  f.bitCount = static_cast<int>(u16(strf, 14));
  f.compression = u32(strf, 16);
  if (f.bitCount != 8 && f.bitCount != 24) fail("tinka tik 8 ir 24 bitų kadrai");
  if (f.compression != kBiRgb && !(f.compression == kBiRle8 && f.bitCount == 8))
    fail("tinka tik nesuspausti ir RLE8 kadrai");
  if (f.compression == kBiRle8 && f.topDown) fail("RLE8 kadrai negali būti saugomi iš viršaus į apačią");
  if (f.bitCount == 8) {
    const std::uint32_t used = u32(strf, 32);
    if (used > 256) fail("paletė didesnė, nei leidžia 8 bitai");
    const std::size_t room = (strf.size() - headerSize) / 4;
    std::size_t count;
    if (used != 0) {
      if (used > room) fail("paletė nepilna");
      count = used;
    } else {
      // No count given means a full palette; some writers store only what they use.
      count = std::min<std::size_t>(256, room);
      if (count == 0) fail("nėra paletės");
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = headerSize + i * 4;
      f.palette.push_back(u8(strf, at + 2) << 16 | u8(strf, at + 1) << 8 | u8(strf, at));
    }
  }
  return f;
}

// RLE8 data drawn over `indices` (rows from the bottom, as stored): skips and early ends leave
// the previous frame's pixels, which is how the format encodes changes between frames.
void drawRle8(std::string_view d, int w, int h, std::vector<std::uint8_t>& indices) {
  std::size_t pos = 0;
  std::int64_t x = 0, y = 0;
  auto put = [&](std::uint8_t v) {
    if (y >= h) fail("RLE8 duomenys išeina už paskutinės eilutės");
    if (x >= w) fail("RLE8 duomenys išeina už eilutės galo");
    indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = v;
    ++x;
  };
  while (d.size() - pos >= 2) {
    const std::uint32_t count = u8(d, pos), value = u8(d, pos + 1);
    pos += 2;
    if (count > 0) {
      for (std::uint32_t i = 0; i < count; ++i) put(static_cast<std::uint8_t>(value));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (d.size() - pos < 2) fail("RLE8 šuolis nepilnas");
      x += u8(d, pos);
      y += u8(d, pos + 1);
      pos += 2;
      if (x > w || y > h) fail("RLE8 šuolis išeina už kadro");
    } else {
      if (d.size() - pos < value) fail("RLE8 taškų seka nepilna");
      for (std::uint32_t i = 0; i < value; ++i) put(static_cast<std::uint8_t>(u8(d, pos + i)));
      pos += value + (value % 2);
    }
  }
  // Data that stops without the end-of-picture code ends the frame all the same.
}

Bitmap fromIndices(const std::vector<std::uint8_t>& indices, const Format& f) {
  Bitmap b;
  b.width = f.width;
  b.height = f.height;
  b.pixels.resize(indices.size());
  const std::size_t w = static_cast<std::size_t>(f.width);
  for (int row = 0; row < f.height; ++row) {
    const std::size_t stored = static_cast<std::size_t>(f.topDown ? row : f.height - 1 - row);
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t i = indices[stored * w + x];
      if (i >= f.palette.size()) fail("taškas rodo už paletės galo");
      b.pixels[static_cast<std::size_t>(row) * w + x] = f.palette[i];
    }
  }
  return b;
}

Bitmap fromRgb24(std::string_view d, const Format& f) {
  const std::size_t w = static_cast<std::size_t>(f.width), stride = (w * 3 + 3) & ~std::size_t{3};
  if (d.size() / stride < static_cast<std::size_t>(f.height)) fail("kadras nepilnas");
  Bitmap b;
  b.width = f.width;
  b.height = f.height;
  b.pixels.resize(w * static_cast<std::size_t>(f.height));
  for (int row = 0; row < f.height; ++row) {
    const std::size_t stored = static_cast<std::size_t>(f.topDown ? row : f.height - 1 - row);
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = stored * stride + x * 3;
      b.pixels[static_cast<std::size_t>(row) * w + x] = u8(d, at + 2) << 16 | u8(d, at + 1) << 8 | u8(d, at);
    }
  }
  return b;
}

class FrameDecoder {
 public:
  FrameDecoder(Format f, AviClip& clip) : f_(std::move(f)), clip_(clip) {
    indices_.assign(static_cast<std::size_t>(f_.width) * static_cast<std::size_t>(f_.height), 0);
  }

  void add(std::string_view d) {
    if (d.empty()) {
      // An empty frame chunk repeats the picture before it (a dropped frame).
      clip_.frames.push_back(clip_.frames.empty() ? blank() : clip_.frames.back());
      return;
    }
    if (f_.bitCount == 24) {
      clip_.frames.push_back(fromRgb24(d, f_));
    } else if (f_.compression == kBiRle8) {
      drawRle8(d, f_.width, f_.height, indices_);
      clip_.frames.push_back(fromIndices(indices_, f_));
    } else {
      const std::size_t w = static_cast<std::size_t>(f_.width), stride = (w + 3) & ~std::size_t{3};
      if (d.size() / stride < static_cast<std::size_t>(f_.height)) fail("kadras nepilnas");
      for (std::size_t row = 0; row < static_cast<std::size_t>(f_.height); ++row)
        std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(row * stride), w,
                    indices_.begin() + static_cast<std::ptrdiff_t>(row * w));
      clip_.frames.push_back(fromIndices(indices_, f_));
    }
  }

 private:
  Bitmap blank() const {
    if (f_.bitCount == 8) return fromIndices(indices_, f_);
    Bitmap b;
    b.width = f_.width;
    b.height = f_.height;
    b.pixels.assign(indices_.size(), 0);
    return b;
  }
  Format f_;
  AviClip& clip_;
  std::vector<std::uint8_t> indices_;  // the current 8-bit picture, as stored
};

void collectFrames(std::string_view area, const std::string& dib, const std::string& compressed,
                   std::vector<std::string_view>& frames, int depth) {
  if (depth > kMaxListDepth) fail("sąrašai įdėti per giliai");
  for (const Chunk& c : chunksOf(area)) {
    if (auto list = listOf(c)) {
      collectFrames(list->second, dib, compressed, frames, depth + 1);
    } else if (c.id == dib || c.id == compressed) {
      if (frames.size() >= kMaxFrames) fail("animacijoje per daug kadrų");
      frames.push_back(c.data);
    }
  }
}

AviClip decode(std::string_view bytes) {
  if (bytes.size() < 12) fail("failas per trumpas animacijai");
  if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI ") fail("failas nėra AVI animacija");
  const std::uint32_t riffSize = u32(bytes, 4);
  if (riffSize < 4 || riffSize > bytes.size() - 8) fail("failas nepilnas");
  const std::string_view body = bytes.substr(12, riffSize - 4);

  std::optional<Headers> headers;
  std::optional<std::string_view> movi;
  for (const Chunk& c : chunksOf(body)) {
    auto list = listOf(c);
    if (!list) continue;
    if (list->first == "hdrl" && !headers) headers = readHeaders(list->second);
    else if (list->first == "movi" && !movi) movi = list->second;
  }
  if (!headers) fail("animacijoje nėra antraščių");
  if (!movi) fail("animacijoje nėra kadrų duomenų");

  AviClip clip;
  const Format format = readFormat(headers->video.format);
  clip.width = format.width;
  clip.height = format.height;
  clip.microSecondsPerFrame = headers->microSecondsPerFrame;
  if (clip.microSecondsPerFrame == 0 && headers->video.rate != 0) {
    const std::uint64_t us = std::uint64_t{headers->video.scale} * 1000000 / headers->video.rate;
    clip.microSecondsPerFrame = static_cast<std::uint32_t>(std::min<std::uint64_t>(us, 0xFFFFFFFF));
  }

  const int n = headers->video.number;
  const std::string prefix{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  std::vector<std::string_view> chunks;
  collectFrames(*movi, prefix + "db", prefix + "dc", chunks, 0);
  if (chunks.empty()) fail("animacijoje nėra kadrų");
  // Checked before anything is decoded: RLE8 and empty chunks make big pictures from few bytes.
  if (chunks.size() * std::uint64_t(clip.width) * std::uint64_t(clip.height) > kMaxTotalPixels)
    fail("animacija per didelė");
  FrameDecoder frames(format, clip);
  clip.frames.reserve(chunks.size());
  for (std::string_view d : chunks) frames.add(d);
  return clip;
}

}  // namespace

int AviClip::frameMilliseconds() const {
  const std::uint32_t ms = (microSecondsPerFrame + 500) / 1000;
  return static_cast<int>(std::clamp<std::uint32_t>(ms, 10, 10000));
}

std::optional<AviClip> decodeAvi(std::string_view bytes, std::string* error) {
  try {
    return decode(bytes);
  } catch (const Failure& f) {
    if (error) *error = f.why;
    return std::nullopt;
  }
}

}  // namespace core
