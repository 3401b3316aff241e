// The HTML pages of the results server: the internet table, the search by name and the error
// pages. Lithuanian, UTF-8, in the default skin's colours (every text readable on its
// background), readable on a phone, no scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/store.h"

namespace server {

inline constexpr int kRowsPerPage = 50;

struct TablePage {
  std::vector<StoredResult> rows;  // this page, best first
  std::int64_t firstPlace = 1;     // the place of rows[0]
  std::int64_t page = 1, pages = 1, total = 0;
  std::optional<std::int64_t> highlightId;  // the result just sent
  std::optional<std::int64_t> place;        // its place
  bool alreadyStored = false;
};

std::string RenderTable(const TablePage& t);
std::string RenderSearch(const std::string& nameUtf8, const std::vector<PlacedResult>& found);
// A page with a heading and one message (both UTF-8, not yet escaped) and a link to the table.
std::string RenderMessage(const std::string& heading, const std::string& message);

// 7654321 as Lithuanian writes it: "7 654 321", the groups joined by a no-break space.
std::string GroupedNumber(std::int64_t n);

// Every (text colour, background colour) pair the pages draw, 0xRRGGBB, and the contrast ratio
// of two colours as the web's accessibility rules reckon it.
std::vector<std::pair<std::uint32_t, std::uint32_t>> PageTextPairs();
double ContrastRatio(std::uint32_t a, std::uint32_t b);

}  // namespace server
