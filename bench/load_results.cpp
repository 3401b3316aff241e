// Fills a results database with N made-up results that the game could have sent, for measuring
// the results server on a full table. Usage: load_results <database> <count>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <tuple>
#include <vector>

#include "core/packed_score.h"
#include "core/points.h"
#include "server/store.h"

namespace {

struct Row {
  std::string entry, name;
  std::int32_t score;
  std::int64_t atMs;
  std::int64_t seq;  // arrival order within the score
};

// Every packed score of the first ten cycles, spread over the rows.
std::vector<std::pair<std::string, std::int32_t>> scores() {
  std::vector<std::pair<std::string, std::int32_t>> out;
  for (int cycle = 1; cycle <= 10; ++cycle)
    for (std::int32_t rp : {1, 21, 321, 4321, 54321, 654321, 7654321, 2, 3, 300 + 21, 5000 + 321})
      if (core::IsReachableRoundPoints(rp) && core::TotalScoreFor(rp, cycle) > 0)
        out.emplace_back(core::PackScore(cycle, rp), core::TotalScoreFor(rp, cycle));
  return out;
}

Row rowFor(std::int64_t i, const std::vector<std::pair<std::string, std::int32_t>>& s,
           std::map<std::int32_t, std::int64_t>& seqs) {
  const auto& [packed, score] = s[static_cast<std::size_t>(i * 7919 % static_cast<std::int64_t>(s.size()))];
  std::string name = "Žaidėjas" + std::to_string(i);
  return Row{packed + name, name, score, 1'700'000'000'000 + i * 1000, ++seqs[score]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: load_results <sqlite:PATH|postgresql://...> <count>\n");
    return 2;
  }
  const std::string db = argv[1];
  const std::int64_t n = std::stoll(argv[2]);
  server::OpenStore(db);  // the schema (and, for SQLite, closed again: the file is free)
  const auto s = scores();
  std::map<std::int32_t, std::int64_t> seqs;
  if (db.rfind("sqlite:", 0) == 0) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.substr(7).c_str(), &h) != SQLITE_OK) return 1;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO results(entry, score, name, at_ms, seq) VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (std::int64_t i = 0; i < n; ++i) {
      const Row r = rowFor(i, s, seqs);
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, r.entry.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, r.score);
      sqlite3_bind_text(st, 3, r.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 4, r.atMs);
      sqlite3_bind_int64(st, 5, r.seq);
      if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        return 1;
      }
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "DELETE FROM score_counts; INSERT INTO score_counts SELECT score, COUNT(*) FROM results GROUP BY score;"
                 "COMMIT; ANALYZE;", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  } else {
    pqxx::connection c(db);
    pqxx::work w(c);
    {
      pqxx::stream_to out(w, "results", std::vector<std::string>{"entry", "score", "name", "at_ms", "seq"});
      for (std::int64_t i = 0; i < n; ++i) {
        const Row r = rowFor(i, s, seqs);
        out << std::make_tuple(r.entry, r.score, r.name, r.atMs, r.seq);
      }
      out.complete();
    }
    w.exec("DELETE FROM score_counts");
    w.exec("INSERT INTO score_counts SELECT score, COUNT(*) FROM results GROUP BY score");
    w.commit();
    pqxx::nontransaction v(c);
    v.exec("VACUUM ANALYZE results");
  }
  std::printf("loaded %lld results into %s\n", static_cast<long long>(n), db.rfind("sqlite:", 0) == 0 ? "SQLite" : "PostgreSQL");
  return 0;
}
