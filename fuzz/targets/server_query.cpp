// What a browser asks the results server for: the query of /top.php read as a table request, the
// result token in it decoded, and the pages drawn from what a query can hold. Also every result
// the game can send: its address, read back by the server, gives the game's entry line again;
// and the table page with names of any bytes and its own row in focus.
//
// Input: the raw query (the first half) and the bytes of a result (the second half).
#include <algorithm>
#include <regex>

#include "core/best_results.h"
#include "core/packed_score.h"
#include "core/points.h"
#include "core/token.h"
#include "server/page.h"
#include "server/result_request.h"
#include "support.h"

namespace {

std::size_t countOf(std::string_view s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

// The page's markup does not depend on the text it shows: a text of outside bytes opens no tag.
void requireSameMarkup(const std::string& page, const std::string& reference) {
  FUZZ_REQUIRE(countOf(page, '<') == countOf(reference, '<'));
  FUZZ_REQUIRE(countOf(page, '>') == countOf(reference, '>'));
  FUZZ_REQUIRE(countOf(page, '"') == countOf(reference, '"'));
}

void checkDecoded(std::string_view token) {
  const auto decoded = server::DecodeResultToken(token);
  if (const auto* bad = std::get_if<server::BadRequest>(&decoded)) {
    FUZZ_REQUIRE(!bad->messageUtf8.empty());
    return;
  }
  const auto& d = std::get<server::DecodedResult>(decoded);
  FUZZ_REQUIRE(d.score > server::kHighestUncomparedScore);
  FUZZ_REQUIRE(d.cycle >= 0 && d.cycle <= core::kMaxCycles && core::IsReachableRoundPoints(d.roundPoints));
  // One result, one form: the packed score is the one the game writes for it.
  FUZZ_REQUIRE(d.entryLine.size() >= 4 && d.entryLine.substr(0, 4) == core::PackScore(d.cycle, d.roundPoints));
  const auto unpacked = core::UnpackScore(std::string_view(d.entryLine).substr(0, 4));
  FUZZ_REQUIRE(unpacked && unpacked->total == d.score);
  FUZZ_REQUIRE(d.entryLine.size() - 4 <= server::kMaxNameBytes);
  FUZZ_REQUIRE(core::DecodeInternetToken(core::InternetToken(d.entryLine)) == d.entryLine);
  // The search form finds the stored name: its field written as a browser writes it, spaces as
  // '+' or "%20".
  std::string field = core::PercentEncode(d.nameUtf8);
  for (const std::string& form : {field, std::regex_replace(field, std::regex("%20"), "+")}) {
    const auto search = server::ReadTableRequest("vardas=" + form);
    FUZZ_REQUIRE(std::holds_alternative<server::TableRequest>(search));
    FUZZ_REQUIRE(std::get<server::TableRequest>(search).name == d.nameUtf8);
  }
  const server::StoredResult r{1, d.score, d.nameUtf8, 0};
  const server::StoredResult plain{1, d.score, std::string(1, 'a'), 0};
  requireSameMarkup(server::RenderSearch("a", {{r, 1}}), server::RenderSearch("a", {{plain, 1}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::asText(data, size);
  const std::string_view query = input.substr(0, size / 2);
  std::string_view result = input.substr(size / 2);

  const auto parsed = server::ReadTableRequest(query);
  if (const auto* bad = std::get_if<server::BadRequest>(&parsed)) {
    FUZZ_REQUIRE(!bad->messageUtf8.empty());
    requireSameMarkup(server::RenderMessage("Neteisinga užklausa", bad->messageUtf8),
                      server::RenderMessage("Neteisinga užklausa", "a"));
  } else {
    const auto& req = std::get<server::TableRequest>(parsed);
    FUZZ_REQUIRE(query.size() <= server::kMaxQueryBytes);
    FUZZ_REQUIRE(req.page >= 1 && req.page <= 100'000'000);
    FUZZ_REQUIRE(!(req.name && req.pl));
    if (req.pl) {
      FUZZ_REQUIRE(!req.pl->empty() && req.pl->size() <= server::kMaxTokenBytes);
      checkDecoded(*req.pl);
    }
    if (req.name) {
      requireSameMarkup(server::RenderSearch(*req.name, {}), server::RenderSearch("a", {}));
    }
  }
  checkDecoded(result);

  // The table with names of any bytes: the same markup as with plain names, and the row of the
  // result just sent, when it is on the page, is the one in focus.
  server::TablePage table, plainTable;
  std::string_view names = result;
  for (std::int64_t id = 1; !names.empty() && id <= server::kRowsPerPage; ++id) {
    const auto cut = names.find('\0');
    const server::StoredResult r{id, 1000, std::string(names.substr(0, cut)), 0};
    names = cut == std::string_view::npos ? std::string_view{} : names.substr(cut + 1);
    table.rows.push_back(r);
    plainTable.rows.push_back(server::StoredResult{id, 1000, std::string(1, 'a'), 0});
  }
  const std::int64_t highlight = 1 + static_cast<std::int64_t>(size % 64);
  table.highlightId = plainTable.highlightId = highlight;
  table.place = plainTable.place = highlight;
  table.total = plainTable.total = static_cast<std::int64_t>(table.rows.size());
  const std::string page = server::RenderTable(table);
  requireSameMarkup(page, server::RenderTable(plainTable));
  const bool shown = highlight <= static_cast<std::int64_t>(table.rows.size());
  FUZZ_REQUIRE((page.find("id=\"jusu\"") != std::string::npos) == shown);
  FUZZ_REQUIRE(page.find("id=\"jusu\"") == page.rfind("id=\"jusu\""));

  // A result the game can send: four digits of a reachable score above the compared bound and a
  // name of printable code page 1257 characters, as the name field takes them.
  std::string entry;
  for (int i = 0; i < 4; ++i) entry += static_cast<char>('0' + fuzz::takeByte(result) % 10);
  const auto packed = core::UnpackScore(entry);
  if (!packed || packed->cycle > core::kMaxCycles || !core::IsReachableRoundPoints(packed->roundPoints) ||
      packed->total <= server::kHighestUncomparedScore || core::PackScore(packed->cycle, packed->roundPoints) != entry)
    return 0;
  for (char c : result.substr(0, server::kMaxNameBytes)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c == '+') continue;
    entry += c;
  }
  const std::string address = core::ResultPageAddress("https://example.lt", core::InternetToken(entry));
  const auto sent = server::ReadTableRequest(std::string_view(address).substr(address.find('?') + 1));
  FUZZ_REQUIRE(std::holds_alternative<server::TableRequest>(sent));
  const auto& req = std::get<server::TableRequest>(sent);
  FUZZ_REQUIRE(req.pl);
  const auto decoded = server::DecodeResultToken(*req.pl);
  // Code page 1257 leaves a few bytes undefined; a name holding one is refused, nothing else.
  if (const auto* bad = std::get_if<server::BadRequest>(&decoded)) {
    FUZZ_REQUIRE(bad->messageUtf8.find("Windows-1257") != std::string::npos);
    return 0;
  }
  FUZZ_REQUIRE(std::get<server::DecodedResult>(decoded).entryLine == entry);
  return 0;
}
