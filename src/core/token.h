// The scrambled token that carries a result line to the results server, and its addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string InternetToken(std::string_view entryLine);
// The inverse; nullopt when the token is malformed or its checksum does not match.
std::optional<std::string> DecodeInternetToken(std::string_view token);
std::string PercentEncode(std::string_view bytes);  // RFC 3986: unreserved kept, others %XX
// base + "/top.php?pl=" + PercentEncode(token) + "&n=3"
std::string ResultPageAddress(std::string_view serverBase, std::string_view token);
std::string InternetTableAddress(std::string_view serverBase);  // base + "/top.php"

}  // namespace core
