// Comma-separated values as spreadsheets write them: quoted fields may hold separators, doubled
// quotes and line breaks. The separator is ',' or, as spreadsheets in a Lithuanian locale save
// it, ';' — whichever the first row uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_format.h"

namespace klausimynas {

struct CsvRow {
  int line = 0;  // where the row starts (1-based)
  std::vector<std::string> cells;
};

struct CsvTable {
  std::vector<CsvRow> rows;        // rows whose cells are all empty are left out
  std::optional<Problem> problem;  // set when the text is not valid CSV; rows then are unusable
};

CsvTable ParseCsv(std::string_view text, const std::string& fileName);

// A quoted field. A text a spreadsheet would run as a formula (starting with = + - @) gets a
// leading apostrophe, which CsvCellValue takes off again, so export and import agree.
std::string CsvField(std::string_view utf8);
std::string CsvCellValue(std::string_view cell);

}  // namespace klausimynas
