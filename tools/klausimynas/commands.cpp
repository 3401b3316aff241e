#include "commands.h"

#include <array>
#include <memory>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "banks.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"
#include "core/question.h"
#include "csv.h"
#include "lint.h"
#include "source_format.h"
#include "text_util.h"
#include "text_width.h"

namespace klausimynas {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 6> kCsvColumns = {"lygis",      "klausimas",  "atsakymas1",
                                                    "atsakymas2", "atsakymas3", "teisingas"};
enum CsvColumn { kLevelCol, kQuestionCol, kAnswer1Col, kAnswer2Col, kAnswer3Col, kCorrectCol };

std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

bool pathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

void report(std::ostream& err, const std::vector<Problem>& problems) {
  for (const auto& p : problems) err << FormatProblem(p) << "\n";
}

int refuse(std::ostream& err, const std::vector<Problem>& problems) {
  report(err, problems);
  err << "Atsisakyta: niekas neįrašyta.\n";
  return kExitRefused;
}

// The whole file, or nullopt with the reason added to `problems`.
std::optional<std::string> readFile(const std::string& path, std::vector<Problem>& problems) {
  if (!core::fileExists(path)) {
    problems.push_back({path, 0, "failas nerastas"});
    return std::nullopt;
  }
  try {
    return core::readWholeFile(path);
  } catch (const core::FileError& e) {
    problems.push_back({path, 0, core::toUtf8(e.what())});
    return std::nullopt;
  }
}

std::optional<core::LineList> loadBank(const std::string& path, std::vector<Problem>& problems) {
  if (!core::fileExists(path)) {
    problems.push_back({path, 0, "failas nerastas"});
    return std::nullopt;
  }
  core::LineList bank;
  try {
    bank.loadFromFile(path);
  } catch (const core::FileError& e) {
    problems.push_back({path, 0, core::toUtf8(e.what())});
    return std::nullopt;
  }
  return bank;
}

bool makeDir(const std::string& dir, std::vector<Problem>& problems) {
  std::error_code ec;
  fs::create_directories(fs::path(dir), ec);
  if (ec || !core::dirExists(dir)) {
    problems.push_back({dir, 0, "nepavyko sukurti aplanko: " + ec.message()});
    return false;
  }
  return true;
}

bool writeAll(const std::vector<std::pair<std::string, std::string>>& files, std::ostream& err) {
  return WriteAllOrNone(files, err);
}

int encode(const std::string& sourcesDir, const std::string& gameDir, std::ostream& out, std::ostream& err) {
  std::vector<Problem> problems;
  std::vector<std::pair<std::string, std::string>> files;
  int total = 0;
  for (int level = 1; level <= 7; ++level) {
    const std::string path = join(sourcesDir, SourceFileName(level));
    const auto text = readFile(path, problems);
    if (!text) continue;
    const SourceFile src = ParseSource(*text, path);
    if (!src.problems.empty()) {
      problems.insert(problems.end(), src.problems.begin(), src.problems.end());
      continue;
    }
    std::vector<core::Question> questions;
    for (const auto& r : src.records) questions.push_back(r.q);
    std::string why;
    const auto bank = EncodeBank(questions, level, &why);
    if (!bank) {
      problems.push_back({path, 0, why});
      continue;
    }
    const std::string bankPath = core::QuestionFilePath(gameDir, level);
    // What we write must pass what the game checks; anything else is a fault of this tool.
    const auto own = CheckBank(*bank, level, bankPath);
    if (!own.empty()) {
      for (const auto& p : own) problems.push_back({p.file, p.line, "vidinė klaida: " + p.message});
      continue;
    }
    files.emplace_back(bankPath, bank->text());
    total += bank->count();
  }
  if (!problems.empty()) return refuse(err, problems);
  if (!makeDir(join(gameDir, "kls"), problems)) return refuse(err, problems);
  if (!writeAll(files, err)) return kExitRefused;
  out << "Užkoduota: 7 failai, " << total << " klausimų, į " << join(gameDir, "kls") << "\n";
  return kExitOk;
}

int decode(const std::string& gameDir, const std::string& sourcesDir, bool force, std::ostream& out,
           std::ostream& err) {
  std::vector<Problem> problems;
  std::vector<std::pair<std::string, std::string>> files;
  int total = 0;
  for (int level = 1; level <= 7; ++level) {
    const std::string bankPath = core::QuestionFilePath(gameDir, level);
    const auto bank = loadBank(bankPath, problems);
    if (!bank) continue;
    const DecodedBank decoded = DecodeBank(*bank, bankPath);
    if (!decoded.problems.empty()) {
      problems.insert(problems.end(), decoded.problems.begin(), decoded.problems.end());
      continue;
    }
    const std::string target = join(sourcesDir, SourceFileName(level));
    if (!force && pathExists(target)) {
      problems.push_back({target, 0, "failas jau yra; norėdami jį perrašyti, pridėkite --perrasyti"});
      continue;
    }
    std::string text = SourceHeader(level);
    for (std::size_t i = 0; i < decoded.questions.size(); ++i) {
      if (i > 0) text += "\n";
      text += FormatRecord(decoded.questions[i]);
    }
    files.emplace_back(target, std::move(text));
    total += static_cast<int>(decoded.questions.size());
  }
  if (!problems.empty()) return refuse(err, problems);
  if (!makeDir(sourcesDir, problems)) return refuse(err, problems);
  if (!writeAll(files, err)) return kExitRefused;
  out << "Iškoduota: 7 failai, " << total << " klausimų, į " << sourcesDir << "\n";
  return kExitOk;
}

int check(const std::string& gameDir, std::ostream& out, std::ostream& err) {
  const auto startup = core::ValidateQuestionFiles(gameDir);
  if (!startup.ok)
    err << "Žaidimas nepasileistų ir parodytų: " << core::toUtf8(startup.line1) << " / " << core::toUtf8(startup.line2)
        << "\n";
  std::vector<Problem> problems;
  for (int level = 1; level <= 7; ++level) {
    const std::string bankPath = core::QuestionFilePath(gameDir, level);
    const auto bank = loadBank(bankPath, problems);
    if (!bank) continue;
    const auto found = CheckBank(*bank, level, bankPath);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  report(err, problems);
  if (!startup.ok || !problems.empty()) {
    err << "Klausimų failai netvarkingi.\n";
    return kExitRefused;
  }
  out << "Gerai: 7 failai, " << startup.total << " klausimų.\n";
  return kExitOk;
}

struct Incoming {
  int level = 0;
  int line = 0;
  core::Question q;
};

// A source file split into lines so that single records can be replaced and new ones appended
// without touching the comments and layout around them.
struct SourceLines {
  bool bom = false;
  std::string eol = "\n";
  std::vector<std::string> lines;

  static SourceLines split(std::string_view text) {
    SourceLines s;
    const std::string_view body = StripBom(text);
    s.bom = body.size() != text.size();
    const std::size_t nl = body.find('\n');
    if (nl != std::string_view::npos && nl > 0 && body[nl - 1] == '\r') s.eol = "\r\n";
    std::string_view rest = body;
    while (!rest.empty()) {
      const std::size_t n = rest.find('\n');
      std::string_view line = rest.substr(0, n);
      rest = n == std::string_view::npos ? std::string_view{} : rest.substr(n + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      s.lines.emplace_back(line);
    }
    return s;
  }

  void appendBlock(const std::string& block) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    std::string_view rest = block;
    while (!rest.empty()) {
      const std::size_t n = rest.find('\n');
      lines.emplace_back(rest.substr(0, n));
      rest = n == std::string_view::npos ? std::string_view{} : rest.substr(n + 1);
    }
  }

  std::string text() const {
    std::string t = bom ? std::string(kUtf8Bom) : std::string();
    for (const auto& l : lines) t += l + eol;
    return t;
  }
};

// The position of each known column in the header row; columns are found by name, so a
// spreadsheet may reorder them. Unknown, repeated and missing columns go to `problems` (the
// level column may be missing when the level is given).
using CsvColumnPositions = std::array<int, kCsvColumns.size()>;
CsvColumnPositions findCsvColumns(const CsvRow& header, bool levelGiven, const std::string& csvPath,
                                  std::vector<Problem>& problems) {
  CsvColumnPositions column;
  column.fill(-1);
  for (std::size_t i = 0; i < header.cells.size(); ++i) {
    const std::string name = AsciiLower(Trim(header.cells[i]));
    if (name.empty()) continue;
    bool known = false;
    for (std::size_t c = 0; c < kCsvColumns.size(); ++c) {
      if (name != kCsvColumns[c]) continue;
      known = true;
      if (column[c] >= 0) problems.push_back({csvPath, header.line, "stulpelis „" + name + "“ pakartotas"});
      column[c] = static_cast<int>(i);
    }
    if (!known) problems.push_back({csvPath, header.line, "nežinomas stulpelis „" + std::string(Trim(header.cells[i])) + "“"});
  }
  for (std::size_t c = 0; c < kCsvColumns.size(); ++c) {
    if (column[c] < 0 && !(c == kLevelCol && levelGiven))
      problems.push_back({csvPath, header.line, std::string("trūksta stulpelio „") + kCsvColumns[c] + "“"});
  }
  return column;
}

// One data row as a question of a level, in the bank's code page; nullopt with the row's first
// fault in `fault`. `width` is the header's number of cells.
std::optional<Incoming> readCsvRow(const CsvRow& row, const CsvColumnPositions& column, std::size_t width,
                                   std::optional<int> forcedLevel, std::string& fault) {
  if (row.cells.size() < width) {
    fault = "trūksta laukų: yra " + std::to_string(row.cells.size()) + ", reikia " + std::to_string(width);
    return std::nullopt;
  }
  for (std::size_t i = width; i < row.cells.size(); ++i) {
    if (!Trim(row.cells[i]).empty()) {
      fault = "per daug laukų: yra " + std::to_string(row.cells.size()) + ", reikia " + std::to_string(width);
      return std::nullopt;
    }
  }
  auto cell = [&](CsvColumn c) { return CsvCellValue(Trim(row.cells[static_cast<std::size_t>(column[c])])); };
  Incoming in;
  in.line = row.line;
  if (forcedLevel) {
    in.level = *forcedLevel;
  } else {
    const std::string l = cell(kLevelCol);
    if (l.size() != 1 || l[0] < '1' || l[0] > '7') {
      fault = "lygis turi būti nuo 1 iki 7, o ne „" + l + "“";
      return std::nullopt;
    }
    in.level = l[0] - '0';
  }
  const std::string c = cell(kCorrectCol);
  if (c.size() != 1 || c[0] < '1' || c[0] > '3') {
    fault = "teisingo atsakymo numeris turi būti 1, 2 arba 3, o ne „" + c + "“";
    return std::nullopt;
  }
  in.q.correct = c[0] - '0';
  for (int f = kQuestionCol; f <= kAnswer3Col; ++f) {
    const std::string value = cell(static_cast<CsvColumn>(f));
    const std::string name = kCsvColumns[static_cast<std::size_t>(f)];
    if (value.find_first_of("\r\n") != std::string::npos) {
      fault = "langelyje „" + name + "“ yra eilutės lūžis; klausimas ir atsakymai turi būti vienoje eilutėje";
      return std::nullopt;
    }
    std::string reason;
    auto converted = ToBankText(value, &reason);
    if (!converted) {
      fault = name + ": " + reason;
      return std::nullopt;
    }
    if (f == kQuestionCol) in.q.text = std::move(*converted);
    else in.q.answers[f - kAnswer1Col] = std::move(*converted);
  }
  if (auto why = QuestionFault(in.q)) {
    fault = *why;
    return std::nullopt;
  }
  return in;
}

// Every data row of the table; a question given twice for one level is a fault of the later row.
std::vector<Incoming> readCsvRows(const CsvTable& table, const CsvColumnPositions& column,
                                  std::optional<int> forcedLevel, const std::string& csvPath,
                                  std::vector<Problem>& problems) {
  const std::size_t width = table.rows.front().cells.size();
  std::vector<Incoming> incoming;
  std::map<std::pair<int, std::string>, int> seen;  // (level, question key) -> CSV line
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    const CsvRow& row = table.rows[r];
    std::string fault;
    auto in = readCsvRow(row, column, width, forcedLevel, fault);
    if (!in) {
      problems.push_back({csvPath, row.line, std::move(fault)});
      continue;
    }
    const auto [it, inserted] = seen.emplace(std::make_pair(in->level, core::QuestionTextKey(in->q.text)), row.line);
    if (!inserted) {
      problems.push_back({csvPath, row.line, "klausimas kartojasi (jau yra " + std::to_string(it->second) + " eilutėje)"});
      continue;
    }
    incoming.push_back(std::move(*in));
  }
  return incoming;
}

// A level's source as it stands (or a new one with its heading), to be merged into. nullopt
// when the file cannot be read or has faults of its own, which go to `problems`.
struct MergeTarget {
  SourceLines lines;
  SourceFile src;
};
std::optional<MergeTarget> openMergeTarget(const std::string& path, int level, std::vector<Problem>& problems) {
  MergeTarget t;
  if (!pathExists(path)) {
    t.lines = SourceLines::split(SourceHeader(level));
    return t;
  }
  const auto existing = readFile(path, problems);
  if (!existing) return std::nullopt;
  t.src = ParseSource(*existing, path);
  if (!t.src.problems.empty()) {
    problems.insert(problems.end(), t.src.problems.begin(), t.src.problems.end());
    problems.push_back({path, 0, "pirmiausia pataisykite šį failą, tada importuokite"});
    return std::nullopt;
  }
  t.lines = SourceLines::split(*existing);
  return t;
}

// Puts `q` in the place of the record `rec`, line for line, leaving the lines around it alone.
void replaceRecord(SourceLines& lines, const Record& rec, const core::Question& q) {
  const std::string block = FormatRecord(q);
  std::size_t start = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    const std::size_t end = block.find('\n', start);
    lines.lines[static_cast<std::size_t>(rec.fieldLines[f] - 1)] = block.substr(start, end - start);
    start = end + 1;
  }
}

// One level's source with the imported questions merged in: a question not there yet is
// appended, the same question with other answers is updated where it stands (the spreadsheet
// is the newer word).
struct MergedLevel {
  std::string text;
  std::vector<core::Question> questions;  // as the new text reads
  int added = 0, updated = 0, unchanged = 0;
};
MergedLevel mergeQuestions(MergeTarget target, const std::vector<const Incoming*>& rows) {
  MergedLevel m;
  std::map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < target.src.records.size(); ++i)
    byKey.emplace(core::QuestionTextKey(target.src.records[i].q.text), i);
  for (const auto& r : target.src.records) m.questions.push_back(r.q);
  for (const Incoming* in : rows) {
    const auto found = byKey.find(core::QuestionTextKey(in->q.text));
    if (found == byKey.end()) {
      target.lines.appendBlock(FormatRecord(in->q));
      m.questions.push_back(in->q);
      ++m.added;
      continue;
    }
    const Record& rec = target.src.records[found->second];
    if (rec.q == in->q) {
      ++m.unchanged;
      continue;
    }
    replaceRecord(target.lines, rec, in->q);
    m.questions[found->second] = in->q;
    ++m.updated;
  }
  m.text = target.lines.text();
  return m;
}

// What one level's import does, ready to be written: the file's new text when it changed, the
// summary line and a note when the merged bank would not encode yet.
struct LevelImport {
  std::optional<std::pair<std::string, std::string>> file;  // (path, text)
  std::string summary;
  std::optional<std::string> note;
};
std::optional<LevelImport> importLevel(int level, const std::vector<const Incoming*>& rows, const std::string& sourcesDir,
                                       std::vector<Problem>& problems) {
  const std::string path = join(sourcesDir, SourceFileName(level));
  auto target = openMergeTarget(path, level, problems);
  if (!target) return std::nullopt;
  MergedLevel merged = mergeQuestions(std::move(*target), rows);
  if (merged.questions.size() > static_cast<std::size_t>(core::kMaxBankLines)) {
    problems.push_back({path, 0, "po importo būtų " + std::to_string(merged.questions.size()) +
                                     " klausimų, o viename lygyje gali būti daugiausia " +
                                     std::to_string(core::kMaxBankLines)});
    return std::nullopt;
  }
  // The file we are about to write must read back as exactly the merged questions.
  const SourceFile again = ParseSource(merged.text, path);
  bool same = again.problems.empty() && again.records.size() == merged.questions.size();
  for (std::size_t i = 0; same && i < merged.questions.size(); ++i) same = again.records[i].q == merged.questions[i];
  if (!same) {
    problems.push_back({path, 0, "vidinė klaida: sujungtas failas neatitinka klausimų"});
    return std::nullopt;
  }
  LevelImport result;
  std::string why;
  if (!BankOrder(merged.questions, level, &why)) result.note = path + ": pastaba: encode kol kas atsisakytų: " + why;
  if (merged.added + merged.updated > 0) result.file.emplace(path, std::move(merged.text));
  result.summary = path + ": pridėta " + std::to_string(merged.added) + ", atnaujinta " + std::to_string(merged.updated) +
                   ", nepakeista " + std::to_string(merged.unchanged);
  return result;
}

// Reads the whole table first and merges level by level; any fault anywhere and nothing is
// written.
int importCsv(const std::string& csvPath, const std::string& sourcesDir, std::optional<int> forcedLevel,
              std::ostream& out, std::ostream& err) {
  std::vector<Problem> problems;
  const auto text = readFile(csvPath, problems);
  if (!text) return refuse(err, problems);
  const CsvTable table = ParseCsv(*text, csvPath);
  if (table.problem) return refuse(err, {*table.problem});
  if (table.rows.empty()) return refuse(err, {{csvPath, 0, "faile nėra net antraštės eilutės"}});

  const CsvColumnPositions column = findCsvColumns(table.rows.front(), forcedLevel.has_value(), csvPath, problems);
  if (!problems.empty()) return refuse(err, problems);
  const std::vector<Incoming> incoming = readCsvRows(table, column, forcedLevel, csvPath, problems);
  if (!problems.empty()) return refuse(err, problems);

  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> summary;
  std::vector<std::string> notes;
  for (int level = 1; level <= 7; ++level) {
    std::vector<const Incoming*> rows;
    for (const auto& in : incoming) {
      if (in.level == level) rows.push_back(&in);
    }
    if (rows.empty()) continue;
    auto done = importLevel(level, rows, sourcesDir, problems);
    if (!done) continue;
    if (done->note) notes.push_back(std::move(*done->note));
    if (done->file) files.push_back(std::move(*done->file));
    summary.push_back(std::move(done->summary));
  }
  if (!problems.empty()) return refuse(err, problems);
  if (!files.empty() && !makeDir(sourcesDir, problems)) return refuse(err, problems);
  if (!writeAll(files, err)) return kExitRefused;
  for (const auto& line : summary) out << line << "\n";
  for (const auto& n : notes) err << n << "\n";
  return kExitOk;
}

int exportCsv(const std::string& sourcesDir, const std::string& csvPath, bool force, std::ostream& out,
              std::ostream& err) {
  std::vector<Problem> problems;
  if (!force && pathExists(csvPath))
    return refuse(err, {{csvPath, 0, "failas jau yra; norėdami jį perrašyti, pridėkite --perrasyti"}});
  std::string csv(kUtf8Bom);
  for (std::size_t c = 0; c < kCsvColumns.size(); ++c) csv += std::string(c ? "," : "") + kCsvColumns[c];
  csv += "\r\n";
  int total = 0, files = 0;
  for (int level = 1; level <= 7; ++level) {
    const std::string path = join(sourcesDir, SourceFileName(level));
    if (!pathExists(path)) continue;
    const auto text = readFile(path, problems);
    if (!text) continue;
    ++files;
    const SourceFile src = ParseSource(*text, path);
    if (!src.problems.empty()) {
      problems.insert(problems.end(), src.problems.begin(), src.problems.end());
      continue;
    }
    for (const auto& r : src.records) {
      csv += CsvField(std::to_string(level)) + "," + CsvField(core::toUtf8(r.q.text));
      for (const auto& a : r.q.answers) csv += "," + CsvField(core::toUtf8(a));
      csv += "," + CsvField(std::to_string(r.q.correct)) + "\r\n";
      ++total;
    }
  }
  if (files == 0) problems.push_back({sourcesDir, 0, "nerastas nė vienas šaltinio failas k1.txt–k7.txt"});
  if (!problems.empty()) return refuse(err, problems);
  if (!writeAll({{csvPath, csv}}, err)) return kExitRefused;
  out << "Eksportuota " << total << " klausimų į " << csvPath << "\n";
  return kExitOk;
}

std::string padded(std::string s, std::size_t width) {
  // Columns are counted in characters, and the table holds only ASCII.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string shares(const std::array<int, 3>& c) {
  const int n = c[0] + c[1] + c[2];
  std::string s = std::to_string(c[0]) + "/" + std::to_string(c[1]) + "/" + std::to_string(c[2]);
  if (n == 0) return s;
  s += " (";
  for (int i = 0; i < 3; ++i)
    s += (i ? "/" : "") + std::to_string(static_cast<int>(100.0 * c[static_cast<std::size_t>(i)] / n + 0.5));
  return s + " %)";
}

// The sources of all seven levels, as the linter reads them; faults of reading go to `problems`.
std::vector<LintLevel> readLevels(const std::string& sourcesDir, std::vector<Problem>& problems) {
  std::vector<LintLevel> levels;
  for (int level = 1; level <= 7; ++level) {
    const std::string path = join(sourcesDir, SourceFileName(level));
    const auto text = readFile(path, problems);
    if (!text) continue;
    SourceFile src = ParseSource(*text, path);
    problems.insert(problems.end(), src.problems.begin(), src.problems.end());
    levels.push_back({level, path, std::move(src.records)});
  }
  return levels;
}

void printSummary(std::ostream& out, const LintReport& found) {
  out << "Lygis  Klausimų  Teisingas 1/2/3         Ilgiausia seka  Trys skaičiai: maž./vid./didž.  "
         "Netolygūs: atsk./vid./krašt.  Tolygūs  Plačiausias\n";
  for (const auto& s : found.levels) {
    out << padded(std::to_string(s.level), 7) << padded(std::to_string(s.questions), 10)
        << padded(shares(s.positions), 24) << padded(std::to_string(s.longestRun), 16)
        << padded(shares(s.numbers), 32) << padded(shares(s.spacing), 30) << padded(std::to_string(s.evenNumbers), 9)
        << s.widestAnswer << " px\n";
  }
  out << "Netolygūs – trys skaičiai, iš kurių du artimi, o trečias atokiau: teisingas atskirasis, vidurinis ar "
         "kraštinis artimos poros skaičius.\n";
}

std::unique_ptr<TextWidth> openAnswerFont(const std::string& fontPath, std::ostream& err) {
  std::string why;
  auto font = TextWidth::Open(fontPath, kAnswerFontHeight, &why);
  if (!font)
    err << why << "\nAtsakymų pločio be žaidimo šrifto patikrinti negalima; nurodykite jį: --sriftas <failas>\n";
  return font;
}

int lint(const std::string& sourcesDir, const std::string& fontPath, std::ostream& out, std::ostream& err) {
  std::vector<Problem> problems;
  const std::vector<LintLevel> levels = readLevels(sourcesDir, problems);
  const auto font = openAnswerFont(fontPath, err);
  if (!font) return kExitRefused;
  const LintReport found = Lint(levels, [&](std::string_view t) { return font->width(t); });
  problems.insert(problems.end(), found.problems.begin(), found.problems.end());
  report(err, problems);

  printSummary(out, found);
  out << "Atsakymas telpa, kai jo plotis ne didesnis kaip " << kAnswerTextWidth << " px (langelis " << kAnswerBoxWidth
      << " px, šriftas " << fontPath << ", " << font->height() << " px aukščio).\n";
  if (!problems.empty()) {
    err << "Klausimynas pažeidžia taisykles: " << problems.size() << " klaidų.\n";
    return kExitRefused;
  }
  out << "Klausimynas atitinka taisykles.\n";
  return kExitOk;
}

std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The lint summary and every number question with its values and where the right one lies,
// whether or not the bank passes: the figures for a note on the banks, and the list to pick
// number questions from when a share is off.
int stats(const std::string& sourcesDir, const std::string& fontPath, std::ostream& out, std::ostream& err) {
  std::vector<Problem> problems;
  const std::vector<LintLevel> levels = readLevels(sourcesDir, problems);
  if (!problems.empty()) {
    report(err, problems);
    return kExitRefused;
  }
  const auto font = openAnswerFont(fontPath, err);
  if (!font) return kExitRefused;
  const LintReport found = Lint(levels, [&](std::string_view t) { return font->width(t); });
  printSummary(out, found);
  int total = 0;
  std::array<int, 3> positions{};
  for (const auto& s : found.levels) {
    total += s.questions;
    for (int p = 0; p < 3; ++p) positions[static_cast<std::size_t>(p)] += s.positions[static_cast<std::size_t>(p)];
  }
  out << "Iš viso: " << total << " klausimų, teisingas 1/2/3: " << shares(positions) << "; taisyklių pažeidimų: "
      << found.problems.size() << ".\n\nSkaičių klausimai (eilutė: reikšmės, teisingoji, išdėstymas):\n";
  static const char* const kSpacing[4] = {"tolygūs", "atskirasis", "vidurinis", "kraštinis artimos poros"};
  for (const auto& n : found.numberQuestions) {
    out << "k" << n.level << ":" << n.line << ": " << numberText(n.values[0]) << " / " << numberText(n.values[1])
        << " / " << numberText(n.values[2]) << "; teisingas " << numberText(n.values[static_cast<std::size_t>(n.right)])
        << "; " << kSpacing[static_cast<int>(n.spacing)] << "\n";
  }
  return kExitOk;
}

int usage(std::ostream& err, const std::string& message) {
  err << "klausimynas: " << message << "\nPagalba: klausimynas --help\n";
  return kExitUsage;
}

}  // namespace

std::string HelpText() {
  return R"(klausimynas – ProtoVartijos klausimų failų įrankis

Naudojimas:
  klausimynas encode <šaltinių-aplankas> <žaidimo-aplankas>
      Užkoduoja šaltinius k1.txt–k7.txt į <žaidimo-aplankas>/kls/k1.kls–k7.kls.
      Jei bent viename šaltinyje yra klaida, nurodo failą ir eilutę ir nieko neįrašo.
  klausimynas decode <žaidimo-aplankas> <šaltinių-aplankas> [--perrasyti]
      Atkuria šaltinius k1.txt–k7.txt iš kls/k1.kls–k7.kls.
      Esamų šaltinių neperrašo, nebent nurodyta --perrasyti.
  klausimynas check <žaidimo-aplankas>
      Patikrina klausimų failus taip, kaip žaidimas (paleidžiant ir pereinant į lygį),
      ir ar kiekviena eilutė teisingai iškoduojama.
  klausimynas lint <šaltinių-aplankas> [--sriftas <failas>]
      Tikrina šaltinių k1.txt–k7.txt taisykles (docs/klausimai.md): kabutes, brūkšnius,
      klaustuką, atsakymų plotį žaidimo šriftu, teisingų atsakymų vietas, skaičių
      atsakymus, pasikartojančius klausimus ir atsakymų rinkinius. Parodo kiekvieno
      lygio suvestinę; radęs klaidų grąžina 1. Šriftas – žaidimo „MS Sans Serif.fon“.
  klausimynas stats <šaltinių-aplankas> [--sriftas <failas>]
      Tą pačią suvestinę ir kiekvieną skaičių klausimą su jo reikšmėmis ir
      išdėstymu parodo net tada, kai klausimynas taisyklių dar neatitinka.
  klausimynas import <failas.csv> <šaltinių-aplankas> [--level N]
      Prideda CSV eilutes prie šaltinių. Antraštė:
        lygis,klausimas,atsakymas1,atsakymas2,atsakymas3,teisingas
      Su --level N visi klausimai eina į N lygį (stulpelis lygis tada nebūtinas).
      Jau esantis klausimas su kitais atsakymais atnaujinamas vietoje.
  klausimynas export <šaltinių-aplankas> <failas.csv> [--perrasyti]
      Įrašo visus šaltinių klausimus į CSV failą (UTF-8), kurį atveria skaičiuoklė.
  klausimynas --help
      Ši pagalba.

Šaltinio formatas (UTF-8, įrašai skiriami tuščia eilute, # eilutės – komentarai):
  Klausimas: Kuri upė yra ilgiausia Lietuvoje?
  1: Nemunas
  2: Neris
  3: Venta
  Teisingas: 1

Išėjimo kodai: 0 – atlikta, 1 – atsisakyta dėl klaidų (niekas neįrašyta), 2 – netinkamas naudojimas.

In English: the question bank tool. encode turns the readable sources into the game's bank
files, decode turns them back, check runs the game's own checks, lint checks the
style and fairness rules of the sources, stats shows the figures, import/export exchange
questions with a spreadsheet as CSV. Nothing is written when any input is faulty.
)";
}

bool WriteAllOrNone(const std::vector<std::pair<std::string, std::string>>& files, std::ostream& err) {
  constexpr const char* kNewSuffix = ".klausimynas-naujas";
  std::vector<std::string> written;  // temporaries, in the order of `files`
  auto removeTemporaries = [&] {
    for (const auto& t : written) {
      std::error_code ec;
      fs::remove(t, ec);
    }
  };
  for (const auto& [path, text] : files) {
    try {
      core::writeFileAtomic(path + kNewSuffix, text);
      written.push_back(path + kNewSuffix);
    } catch (const core::FileError& e) {
      err << core::toUtf8(e.what()) << "\n";
      removeTemporaries();
      return false;
    }
  }
  // Every new text is on the disk: now they replace the files, and a replacement that fails
  // puts back the ones already replaced.
  std::vector<std::pair<std::string, std::optional<std::string>>> replaced;  // path, its old text
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i].first;
    std::optional<std::string> old = core::fileExists(path) ? core::tryReadFile(path) : std::nullopt;
    std::error_code ec;
    fs::rename(written[i], path, ec);
    if (ec) {
      err << path << ": nepavyko pakeisti failo: " << ec.message() << "; niekas nepakeista\n";
      for (const auto& [done, text] : replaced) {
        try {
          if (text) {
            core::writeFileAtomic(done, *text);
          } else {
            fs::remove(done, ec);
          }
        } catch (const core::FileError& e) {
          err << core::toUtf8(e.what()) << "\n";
        }
      }
      written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(i));
      removeTemporaries();
      return false;
    }
    replaced.emplace_back(path, std::move(old));
  }
  return true;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << HelpText();
    return kExitUsage;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help" || cmd == "pagalba") {
    out << HelpText();
    return kExitOk;
  }
  // Positional arguments and the two options.
  std::vector<std::string> pos;
  bool force = false;
  std::optional<int> level;
  std::optional<std::string> font;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--perrasyti" || a == "--force") {
      force = true;
    } else if (a == "--level" || a == "--lygis") {
      if (i + 1 >= args.size()) return usage(err, a + " reikia lygio numerio 1–7");
      const std::string& v = args[++i];
      if (v.size() != 1 || v[0] < '1' || v[0] > '7') return usage(err, "lygis turi būti nuo 1 iki 7, o ne „" + v + "“");
      level = v[0] - '0';
    } else if (a == "--sriftas" || a == "--font") {
      if (i + 1 >= args.size()) return usage(err, a + " reikia šrifto failo");
      font = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return usage(err, "nežinoma parinktis " + a);
    } else {
      pos.push_back(a);
    }
  }
  auto want = [&](std::size_t n) { return pos.size() == n; };
  const bool forceOk = cmd == "decode" || cmd == "export";
  if (force && !forceOk) return usage(err, "--perrasyti tinka tik decode ir export komandoms");
  if (level && cmd != "import") return usage(err, "--level tinka tik import komandai");
  if (font && cmd != "lint" && cmd != "stats") return usage(err, "--sriftas tinka tik lint ir stats komandoms");
  if (cmd == "lint") {
    if (!want(1)) return usage(err, "lint reikia šaltinių aplanko");
    return lint(pos[0], font.value_or(KLAUSIMYNAS_ANSWER_FONT), out, err);
  }
  if (cmd == "stats") {
    if (!want(1)) return usage(err, "stats reikia šaltinių aplanko");
    return stats(pos[0], font.value_or(KLAUSIMYNAS_ANSWER_FONT), out, err);
  }
  if (cmd == "encode") {
    if (!want(2)) return usage(err, "encode reikia dviejų aplankų: šaltinių ir žaidimo");
    return encode(pos[0], pos[1], out, err);
  }
  if (cmd == "decode") {
    if (!want(2)) return usage(err, "decode reikia dviejų aplankų: žaidimo ir šaltinių");
    return decode(pos[0], pos[1], force, out, err);
  }
  if (cmd == "check") {
    if (!want(1)) return usage(err, "check reikia žaidimo aplanko");
    return check(pos[0], out, err);
  }
  if (cmd == "import") {
    if (!want(2)) return usage(err, "import reikia CSV failo ir šaltinių aplanko");
    return importCsv(pos[0], pos[1], level, out, err);
  }
  if (cmd == "export") {
    if (!want(2)) return usage(err, "export reikia šaltinių aplanko ir CSV failo");
    return exportCsv(pos[0], pos[1], force, out, err);
  }
  return usage(err, "nežinoma komanda „" + cmd + "“");
}

}  // namespace klausimynas
