// Small text helpers shared by the source and CSV readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace klausimynas {

// Without spaces and tabs at either end.
std::string_view Trim(std::string_view s);
// Without a leading UTF-8 byte order mark.
std::string_view StripBom(std::string_view s);
std::string AsciiLower(std::string_view s);
// Length of the valid UTF-8 sequence starting at `pos`, 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace klausimynas
