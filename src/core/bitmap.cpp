#include "core/bitmap.h"

#include <bit>
#include <cstring>

#include "core/cp1257.h"
#include "core/le_bytes.h"

namespace core {
namespace {

// Large enough for any picture a skin could want, small enough that a made-up header cannot
// make us allocate gigabytes: the pixel data must be present in the file anyway.
constexpr std::int64_t kMaxSide = 8192;
// The side limit alone still lets a 1-bit picture of 8 MB unpack to 256 MB, twenty times over in
// one skin. The game window is 640 x 480; 4 million pixels (16 MB unpacked) is plenty.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 22;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// `why` is Lithuanian, written in UTF-8 here; the message is code page 1257, as all text.
std::optional<Bitmap> fail(std::string* error, const char* why) {
  if (error) *error = cp(why);
  return std::nullopt;
}

// One colour channel described by a bit mask, widened to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  std::uint32_t operator()(std::uint32_t v) const {
    if (max == 0) return 0;
    return static_cast<std::uint32_t>(((v & mask) >> shift) * 255 / max);
  }
};

// dib: the info header and what follows. pixelsAt: where the pixel rows begin inside `whole`
// (nullopt: right after the palette, as in a resource). `whole` is the buffer offsets count from.
std::optional<Bitmap> decode(std::string_view whole, std::size_t dibAt, std::optional<std::uint64_t> pixelsAt,
                             std::string* error) {
  const std::string_view dib = whole.substr(dibAt);
  if (dib.size() < 4) return fail(error, "paveikslėlio antraštė nepilna");
  const std::uint32_t headerSize = le::u32(dib, 0);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    return fail(error, "nežinomos rūšies paveikslėlio antraštė");
  if (dib.size() < headerSize) return fail(error, "paveikslėlio antraštė nepilna");

  std::int64_t width, height;
  std::uint32_t planes, bpp, compression = kBiRgb, colorsUsed = 0;
  if (core) {
    width = le::u16(dib, 4);
    height = le::u16(dib, 6);
    planes = le::u16(dib, 8);
    bpp = le::u16(dib, 10);
  } else {
    width = le::s32(dib, 4);
    height = le::s32(dib, 8);
    planes = le::u16(dib, 12);
    bpp = le::u16(dib, 14);
    compression = le::u32(dib, 16);
    colorsUsed = le::u32(dib, 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (planes != 1) return fail(error, "paveikslėlis turi turėti vieną plokštumą");
  if (width <= 0 || height <= 0) return fail(error, "paveikslėlyje nėra taškų");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return fail(error, "paveikslėlis per didelis");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return fail(error, "netinkamas bitų skaičius taškui");
  if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
    return fail(error, "suspausti paveikslėliai netinka");

  std::uint64_t cursor = headerSize;  // inside dib
  Channel red(0x00FF0000), green(0x0000FF00), blue(0x000000FF);
  if (bpp == 16) red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
  if (compression == kBiBitfields) {
    std::uint64_t masksAt = 40;
    if (headerSize == 40) {
      if (dib.size() < 52) return fail(error, "spalvų kaukės nepilnos");
      cursor = 52;
    }
    red = Channel(le::u32(dib, masksAt)), green = Channel(le::u32(dib, masksAt + 4)), blue = Channel(le::u32(dib, masksAt + 8));
  }

  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    const std::uint32_t maxColours = 1u << bpp;
    if (colorsUsed > maxColours) return fail(error, "paletė didesnė, nei leidžia bitų skaičius");
    const std::uint32_t count = colorsUsed ? colorsUsed : maxColours;
    const std::uint64_t entry = core ? 3 : 4;
    if (cursor + count * entry > dib.size()) return fail(error, "paletė nepilna");
    palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(cursor + i * entry);
      const auto b = static_cast<unsigned char>(dib[at]), g = static_cast<unsigned char>(dib[at + 1]),
                 r = static_cast<unsigned char>(dib[at + 2]);
      palette.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    }
    cursor += count * entry;
  } else if (colorsUsed != 0 && !core && !pixelsAt) {
    // An optional palette for display optimisation; in a resource nothing else says where the
    // pixels begin, so it must be stepped over. A file's header gives the offset directly.
    if (colorsUsed > 65536) return fail(error, "paletė per didelė");
    cursor += std::uint64_t{colorsUsed} * 4;
  }

  std::uint64_t pixelOffset;  // inside whole
  if (pixelsAt) {
    if (*pixelsAt < dibAt + cursor) return fail(error, "taškų duomenys užeina ant antraštės");
    pixelOffset = *pixelsAt;
  } else {
    pixelOffset = dibAt + cursor;
  }
  const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bpp;
  const std::uint64_t stride = (rowBits + 31) / 32 * 4;
  // The last row's padding is sometimes left out; everything else must be there.
  const std::uint64_t needed = stride * static_cast<std::uint64_t>(height - 1) + (rowBits + 7) / 8;
  if (pixelOffset > whole.size() || needed > whole.size() - pixelOffset)
    return fail(error, "taškų duomenys nepilni");

  Bitmap out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.assign(static_cast<std::size_t>(width * height), 0);
  const auto* data = reinterpret_cast<const unsigned char*>(whole.data()) + pixelOffset;
  for (std::int64_t row = 0; row < height; ++row) {
    const unsigned char* src = data + static_cast<std::size_t>(row) * stride;
    const std::int64_t y = topDown ? row : height - 1 - row;
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y * width);
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t px = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = static_cast<std::uint64_t>(x) * bpp;
          const unsigned shift = static_cast<unsigned>(8 - bpp - bit % 8);
          const std::uint32_t index = (src[bit / 8] >> shift) & ((1u << bpp) - 1);
          // An index past the palette shows black, as Windows draws it.
          px = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 16: {
          const std::uint32_t v = le::u16(src + x * 2);
          px = red(v) << 16 | green(v) << 8 | blue(v);
          break;
        }
        case 24:
          px = std::uint32_t{src[x * 3 + 2]} << 16 | std::uint32_t{src[x * 3 + 1]} << 8 | src[x * 3];
          break;
        default: {
          const std::uint32_t v = le::u32(src + x * 4);
          px = red(v) << 16 | green(v) << 8 | blue(v);
        }
      }
      dst[x] = px;
    }
  }
  return out;
}

}  // namespace

std::optional<Bitmap> decodeBmpFile(std::string_view bytes, std::string* error) {
  if (bytes.size() < 14 + 4) return fail(error, "failas per trumpas paveikslėliui");
  if (bytes[0] != 'B' || bytes[1] != 'M') return fail(error, "failas nėra BMP paveikslėlis");
  return decode(bytes, 14, le::u32(bytes, 10), error);
}

std::optional<Bitmap> decodeDib(std::string_view bytes, std::string* error) {
  return decode(bytes, 0, std::nullopt, error);
}

std::string encodeBmp24(const Bitmap& bitmap) {
  const std::uint32_t width = bitmap.width > 0 ? static_cast<std::uint32_t>(bitmap.width) : 0;
  const std::uint32_t height = bitmap.height > 0 ? static_cast<std::uint32_t>(bitmap.height) : 0;
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = stride * height;
  std::string out(54 + static_cast<std::size_t>(imageSize), '\0');
  out[0] = 'B';
  out[1] = 'M';
  le::put32(out, 2, 54 + imageSize);
  le::put32(out, 10, 54);
  le::put32(out, 14, 40);
  le::put32(out, 18, width);
  le::put32(out, 22, height);
  le::put16(out, 26, 1);
  le::put16(out, 28, 24);
  le::put32(out, 34, imageSize);
  le::put32(out, 38, 2835);  // 72 dots per inch
  le::put32(out, 42, 2835);
  for (std::uint32_t y = 0; y < height; ++y) {
    char* row = out.data() + 54 + static_cast<std::size_t>(height - 1 - y) * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const std::uint32_t px = i < bitmap.pixels.size() ? bitmap.pixels[i] : 0;
      row[x * 3] = static_cast<char>(px & 0xFF);
      row[x * 3 + 1] = static_cast<char>(px >> 8 & 0xFF);
      row[x * 3 + 2] = static_cast<char>(px >> 16 & 0xFF);
    }
  }
  return out;
}

}  // namespace core
