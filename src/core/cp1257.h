// Text inside the program is Windows Baltic (code page 1257) bytes, as the game's files hold
// them. These conversions are the only places where it meets UTF-8: the source literals, the
// screen and the keyboard.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Every byte becomes its character; the few bytes the code page leaves undefined become U+FFFD.
std::string toUtf8(std::string_view cp1257);

// nullopt when a character cannot be held in code page 1257 or the UTF-8 is invalid; then
// *badOffset (when given) is the byte offset in the input where the trouble starts.
std::optional<std::string> fromUtf8(std::string_view utf8, std::size_t* badOffset = nullptr);

// For literals written in UTF-8 in the source. Throws std::logic_error when the literal holds a
// character the code page lacks: that is a programming error, not bad input.
std::string cp(std::string_view utf8Literal);

// The full table; undefined bytes give U+FFFD.
char32_t unicodeOf(unsigned char cp1257Byte);

// The byte for a character, nullopt when the code page has none.
std::optional<unsigned char> byteOf(char32_t c);

}  // namespace core
