// Little-endian integers in byte strings: the fields of bitmaps, AVI clips and Windows resource
// libraries, read by the game and written by our tools and tests.
//
// A format's reader checks a whole header or table against the data once (with `fits`) and then
// reads its fields. The readers on byte strings check the bounds again and throw
// std::out_of_range, so a length check that a reader forgot becomes a clean failure, never a read
// past the buffer; the pointer readers are for pixel rows whose length is already known.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core::le {

// Whether n bytes from `at` lie inside `bytes`, without overflow for any offsets.
constexpr bool fits(std::string_view bytes, std::uint64_t at, std::uint64_t n) {
  return at <= bytes.size() && n <= bytes.size() - at;
}

inline std::uint32_t u16(const unsigned char* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
inline std::uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

inline const unsigned char* at(std::string_view bytes, std::uint64_t offset, std::uint64_t n) {
  if (!fits(bytes, offset, n)) throw std::out_of_range("little-endian field past the end of the data");
  return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

inline std::uint32_t u8(std::string_view bytes, std::uint64_t offset) { return *at(bytes, offset, 1); }
inline std::uint32_t u16(std::string_view bytes, std::uint64_t offset) { return u16(at(bytes, offset, 2)); }
inline std::uint32_t u32(std::string_view bytes, std::uint64_t offset) { return u32(at(bytes, offset, 4)); }
inline std::int32_t s32(std::string_view bytes, std::uint64_t offset) {
  return static_cast<std::int32_t>(u32(bytes, offset));
}

// Appends to a file being built.
inline void append16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
inline void append32(std::string& out, std::uint32_t v) {
  append16(out, v & 0xFFFF);
  append16(out, v >> 16);
}

// Overwrites a field already in place (a size known only at the end, a damaged header in a test).
inline void put16(std::string& out, std::size_t offset, std::uint32_t v) {
  if (!fits(out, offset, 2)) throw std::out_of_range("little-endian field past the end of the data");
  out[offset] = static_cast<char>(v & 0xFF);
  out[offset + 1] = static_cast<char>(v >> 8 & 0xFF);
}
inline void put32(std::string& out, std::size_t offset, std::uint32_t v) {
  if (!fits(out, offset, 4)) throw std::out_of_range("little-endian field past the end of the data");
  put16(out, offset, v & 0xFFFF);
  put16(out, offset + 2, v >> 16);
}

}  // namespace core::le
