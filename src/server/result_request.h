// Reading what a browser sends to the results server: the query of top.php and the result
// token in it. Everything here is outside input and may be hostile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace server {

inline constexpr std::size_t kMaxQueryBytes = 512;
inline constexpr std::size_t kMaxTokenBytes = 64;
inline constexpr std::size_t kMaxNameBytes = 25;  // the game's name field holds 25 characters
// The game offers the internet comparison only for more points than this.
inline constexpr std::int32_t kHighestUncomparedScore = 321;

struct BadRequest {
  std::string messageUtf8;  // Lithuanian, for the error page
};

// The query split on '&' and '=', each part percent-decoded. The game writes the token
// percent-encoded, older builds wrote it raw: both decode to the same bytes, because a '%' that
// does not start a valid escape and a '+' are kept as they are. The search form's name (vardas)
// is form-encoded: there a '+' is a space.
std::variant<std::vector<std::pair<std::string, std::string>>, BadRequest> ParseQuery(std::string_view raw);

// What /top.php was asked for.
struct TableRequest {
  std::int64_t page = 1;          // the table, 1-based page
  std::optional<std::string> pl;  // a result token, raw bytes
  std::optional<std::string> name;  // a search by name (vardas), UTF-8 as a browser's form sends it
};
std::variant<TableRequest, BadRequest> ReadTableRequest(std::string_view rawQuery);

// A result the game can produce, decoded from its token.
struct DecodedResult {
  std::string entryLine;  // cp1257, as the game stores it in pl.us
  int cycle = 0;
  std::int32_t roundPoints = 0;
  std::int32_t score = 0;  // total
  std::string nameUtf8;
  std::string entryUtf8;
};
std::variant<DecodedResult, BadRequest> DecodeResultToken(std::string_view token);

std::string HtmlEscape(std::string_view utf8);

}  // namespace server
