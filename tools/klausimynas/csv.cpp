#include "csv.h"

#include "text_util.h"

namespace klausimynas {

namespace {

bool formulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

char detectSeparator(std::string_view text) {
  int commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '\n' || c == '\r')) break;
    else if (!quoted && c == ',') ++commas;
    else if (!quoted && c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

}  // namespace

CsvTable ParseCsv(std::string_view text, const std::string& fileName) {
  CsvTable table;
  text = StripBom(text);
  const char sep = detectSeparator(text);
  int line = 1;
  CsvRow row{1, {}};
  std::string cell;
  std::size_t i = 0;
  auto endRow = [&] {
    row.cells.push_back(std::move(cell));
    cell.clear();
    bool allEmpty = true;
    for (const auto& c : row.cells) allEmpty = allEmpty && Trim(c).empty();
    if (!allEmpty) table.rows.push_back(std::move(row));
    row = CsvRow{line, {}};
  };
  while (i < text.size()) {
    // At the start of a cell.
    if (text[i] == '"') {
      const int openedAt = line;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
          if (i < text.size() && text[i] == '"') {
            cell += '"';
            ++i;
          } else {
            closed = true;
            break;
          }
        } else {
          if (c == '\n') ++line;
          cell += c;
        }
      }
      if (!closed) {
        table.problem = Problem{fileName, openedAt, "kabutės atidarytos, bet neuždarytos iki failo galo"};
        return table;
      }
      if (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r') {
        table.problem = Problem{fileName, line, "po uždarančios kabutės turi būti skirtukas arba eilutės galas"};
        return table;
      }
    } else {
      while (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r') cell += text[i++];
    }
    if (i >= text.size()) break;
    if (text[i] == sep) {
      row.cells.push_back(std::move(cell));
      cell.clear();
      ++i;
      if (i >= text.size()) break;
      continue;
    }
    // A line break: CR LF, LF or a lone CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    ++line;
    endRow();
  }
  endRow();
  return table;
}

std::string CsvField(std::string_view utf8) {
  std::string s = "\"";
  if (!utf8.empty() && (formulaStart(utf8.front()) || utf8.front() == '\'')) s += '\'';
  for (char c : utf8) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

std::string CsvCellValue(std::string_view cell) {
  if (cell.size() >= 2 && cell.front() == '\'' && (formulaStart(cell[1]) || cell[1] == '\'')) cell.remove_prefix(1);
  return std::string(cell);
}

}  // namespace klausimynas
