// The bank tool's spreadsheet import: the input is the CSV file, imported into a sources folder
// that already holds a level 1 source, as a contributor would. Whatever the import accepts must
// leave sources that read without a fault; cells written by the export read back unchanged.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "commands.h"
#include "csv.h"
#include "source_format.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExistingSource =
    "# Lygis 1\n\n"
    "Klausimas: Kiek kojų turi voras?\n1: Šešias\n2: Aštuonias\n3: Dešimt\nTeisingas: 2\n\n"
    "Klausimas: Kokios spalvos yra sniegas?\n1: Baltos\n2: Juodos\n3: Žalios\nTeisingas: 1\n";

void checkExportedCells(std::string_view input) {
  const std::size_t cut = input.size() / 2;
  const std::string a(input.substr(0, cut)), b(input.substr(cut));
  const std::string row = klausimynas::CsvField(a) + "," + klausimynas::CsvField(b) + ",x\r\n";
  const klausimynas::CsvTable t = klausimynas::ParseCsv(row, "t.csv");
  FUZZ_REQUIRE(!t.problem && t.rows.size() == 1 && t.rows[0].cells.size() == 3);
  FUZZ_REQUIRE(klausimynas::CsvCellValue(t.rows[0].cells[0]) == a);
  FUZZ_REQUIRE(klausimynas::CsvCellValue(t.rows[0].cells[1]) == b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::asText(data, size);
  const klausimynas::CsvTable table = klausimynas::ParseCsv(input, "in.csv");
  if (table.problem) FUZZ_REQUIRE(!table.problem->message.empty());
  for (const auto& r : table.rows) FUZZ_REQUIRE(r.line >= 1 && !r.cells.empty());
  checkExportedCells(input);

  const std::string sources = fuzz::scratchDir() + "/sources";
  std::error_code ec;
  fs::remove_all(sources, ec);
  fs::create_directories(sources);
  fuzz::writeScratch("sources/k1.txt", kExistingSource);
  const std::string csv = fuzz::writeScratch("in.csv", input);
  std::ostringstream out, err;
  const int rc = klausimynas::RunCommand({"import", csv, sources}, out, err);
  FUZZ_REQUIRE(rc == klausimynas::kExitOk || rc == klausimynas::kExitRefused);
  if (rc != klausimynas::kExitOk) return 0;
  for (int level = 1; level <= 7; ++level) {
    const fs::path p = fs::path(sources) / klausimynas::SourceFileName(level);
    if (!fs::exists(p)) continue;
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_REQUIRE(klausimynas::ParseSource(text, p.string()).problems.empty());
  }
  return 0;
}
