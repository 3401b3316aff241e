// The store, run against SQLite here and against PostgreSQL by the PostgreSQL run.
#include <sqlite3.h>

#include <pqxx/pqxx>
#include <thread>

#include "server_fixture.h"

using namespace server;
using servertest::StoreTest;
using servertest::UsingPostgres;

namespace {
NewResult result(const std::string& entry, std::int32_t score, std::int64_t at) {
  return NewResult{entry, score, entry.substr(4), at};
}
}  // namespace

TEST_F(StoreTest, TheSameEntryIsStoredOnce) {
  auto store = open();
  const AddOutcome first = store->add(result("0177Ona", 7654321, 1000));
  EXPECT_TRUE(first.added);
  EXPECT_EQ(first.place, 1);
  const AddOutcome again = store->add(result("0177Ona", 7654321, 5000));
  EXPECT_FALSE(again.added);
  EXPECT_EQ(again.result, first.result);  // the first arrival's time is kept
  EXPECT_EQ(store->count(), 1);
  EXPECT_EQ(store->page(0, 10).rows.size(), 1u);
}

TEST_F(StoreTest, BestFirstTiesByArrival) {
  auto store = open();
  // (entry, score, time) in arrival order; the expected order is by score down, then arrival.
  store->add(result("0133Jonas", 321, 300));
  store->add(result("0133Ona", 321, 100));
  store->add(result("0144Petras", 4321, 500));
  store->add(result("0133Ada", 321, 100));
  const AddOutcome low = store->add(result("0122Rita", 21, 50));
  EXPECT_EQ(low.place, 5);
  const AddOutcome mid = store->add(result("0133Eglė", 321, 200));
  EXPECT_EQ(mid.place, 5);  // after Petras, Jonas, Ona and Ada, before Rita

  std::vector<std::string> names;
  for (const auto& r : store->page(0, 100).rows) names.push_back(r.nameUtf8);
  EXPECT_EQ(names, (std::vector<std::string>{"Petras", "Jonas", "Ona", "Ada", "Eglė", "Rita"}));
  EXPECT_EQ(store->count(), 6);
  // Pages are slices of that order, with the total of the same moment.
  const auto second = store->page(2, 2);
  ASSERT_EQ(second.rows.size(), 2u);
  EXPECT_EQ(second.rows[0].nameUtf8, "Ona");
  EXPECT_EQ(second.rows[1].nameUtf8, "Ada");
  EXPECT_EQ(second.total, 6);
  EXPECT_TRUE(store->page(6, 10).rows.empty());
  // A page that starts inside one score and runs on into lower ones.
  std::vector<std::string> across;
  for (const auto& r : store->page(3, 3).rows) across.push_back(r.nameUtf8);
  EXPECT_EQ(across, (std::vector<std::string>{"Ada", "Eglė", "Rita"}));
  // A duplicate reports its place as it stands now.
  EXPECT_EQ(store->add(result("0133Jonas", 321, 900)).place, 2);
  // Several results in one call: each in its place, the same entry twice stored once.
  const auto many = store->addMany({result("0155Rūta", 54321, 1), result("0133Ona", 321, 2), result("0155Rūta", 54321, 3),
                                    result("0122Vytas", 21, 4)});
  ASSERT_EQ(many.size(), 4u);
  EXPECT_TRUE(many[0].added);
  EXPECT_EQ(many[0].place, 1);
  EXPECT_FALSE(many[1].added);
  EXPECT_EQ(many[1].place, 4);
  EXPECT_FALSE(many[2].added);
  EXPECT_EQ(many[2].result, many[0].result);
  EXPECT_EQ(many[3].place, 8);
  EXPECT_EQ(store->count(), 8);
}

TEST_F(StoreTest, RemovingAResultMovesTheOnesBehindItUp) {
  auto store = open();
  for (const char* e : {"0133Jonas", "0133Ona", "0133Ada", "0133Eglė"}) store->add(result(e, 321, 1));
  store->add(result("0144Petras", 4321, 2));
  // By place: the 3rd is Ona (Petras, Jonas, Ona...).
  auto gone = store->removeAt(3);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->nameUtf8, "Ona");
  EXPECT_FALSE(store->removeAt(5));
  EXPECT_FALSE(store->removeAt(0));
  // By line.
  ASSERT_TRUE(store->removeEntry("0144Petras"));
  EXPECT_FALSE(store->removeEntry("0144Petras"));
  std::vector<std::string> names;
  for (const auto& r : store->page(0, 10).rows) names.push_back(r.nameUtf8);
  EXPECT_EQ(names, (std::vector<std::string>{"Jonas", "Ada", "Eglė"}));
  EXPECT_EQ(store->count(), 3);
  // Places after a removal still follow from the counts: a new result of that score is last.
  EXPECT_EQ(store->add(result("0133Rita", 321, 3)).place, 4);
  EXPECT_EQ(store->page(1, 1).rows.at(0).nameUtf8, "Ada");
  EXPECT_EQ(store->add(result("0133Ada", 321, 4)).place, 2);
  // The removed result may be sent again: it is a new arrival.
  EXPECT_EQ(store->add(result("0133Ona", 321, 5)).place, 5);
}

TEST_F(StoreTest, ResultsOfOneNameWithTheirPlaces) {
  auto store = open();
  store->add(result("0133Ona", 321, 1));
  store->add(result("0144Jonas", 4321, 2));
  store->add(result("0155Ona", 54321, 3));
  store->add(result("0144Ona", 4321, 4));
  std::vector<std::pair<std::int32_t, std::int64_t>> found;
  for (const auto& f : store->byName("Ona", 10)) found.emplace_back(f.result.score, f.place);
  EXPECT_EQ(found, (std::vector<std::pair<std::int32_t, std::int64_t>>{{54321, 1}, {4321, 3}, {321, 4}}));
  EXPECT_TRUE(store->byName("Nėra", 10).empty());
  EXPECT_TRUE(store->byName("ona", 10).empty());  // the name as it was typed
}

TEST_F(StoreTest, KeepsResultsAcrossRestartsAndMigratesOnce) {
  {
    auto store = open();
    store->add(result("0244Ona", 7658642, 10));
  }
  auto store = open();  // the schema step runs again on a database that has it
  EXPECT_EQ(store->count(), 1);
  EXPECT_EQ(store->page(0, 1).rows.at(0).score, 7658642);
}

TEST_F(StoreTest, RefusesADatabaseFromANewerServer) {
  open()->ping();
  if (UsingPostgres()) {
    pqxx::connection c(database);
    pqxx::work w(c);
    w.exec("INSERT INTO pv_schema(version) VALUES (99)");
    w.commit();
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO pv_schema(version) VALUES (99)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_THROW(open(), StoreUnavailable);
}

TEST_F(StoreTest, ConcurrentSendersKeepCountsAndPlacesConsistent) {
  auto store = open();
  constexpr int kThreads = 6, kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Half of the entries are shared by every thread: each must be stored once.
        const std::string name = i % 2 ? "t" + std::to_string(t) + "n" + std::to_string(i) : "bendras" + std::to_string(i);
        store->add(result("0133" + name, 321, 1000 + i));
      }
    });
  }
  for (auto& th : threads) th.join();
  const std::int64_t expected = kEach / 2 + kThreads * (kEach / 2);
  EXPECT_EQ(store->count(), expected);
  EXPECT_EQ(static_cast<std::int64_t>(store->page(0, 1000).rows.size()), expected);
  // Every place once: the sequence of the score has no gap and no repeat.
  std::int64_t place = 0;
  for (const auto& r : store->page(0, 1000).rows) {
    ++place;
    const auto found = store->byName(r.nameUtf8, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].place, place) << r.nameUtf8;
  }
}

TEST_F(StoreTest, ALostDatabaseIsUnavailableAndRecovers) {
  auto store = open();
  store->add(result("0133Ona", 321, 1));
  if (UsingPostgres()) {
    // Every connection of the server is cut, as when the database restarts.
    pqxx::connection admin(database);
    pqxx::nontransaction w(admin);
    w.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
           "datname = current_database()");
    EXPECT_THROW(store->count(), StoreUnavailable);
  } else {
    // Nobody else can take the file's write lock while the store owns it, so no other writer
    // can hold the server up.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Nothing half-stored, and the next call works again.
  EXPECT_EQ(store->count(), 1);
  EXPECT_TRUE(store->add(result("0144Jonas", 4321, 3)).added);
  EXPECT_EQ(store->count(), 2);
}

// A table kept by the previous server (ties by time, no sequences) keeps every result and its
// order, and goes on from there.
TEST_F(StoreTest, ATableOfThePreviousSchemaIsCarriedOver) {
  const std::vector<std::string> v1 = {
      "CREATE TABLE pv_schema(version INTEGER NOT NULL)", "INSERT INTO pv_schema(version) VALUES (1)",
      std::string("CREATE TABLE results(id ") + (UsingPostgres() ? "bigserial" : "INTEGER") +
          " PRIMARY KEY, entry TEXT NOT NULL UNIQUE, score INTEGER NOT NULL, name TEXT NOT NULL, at_ms BIGINT NOT NULL)",
      "CREATE TABLE score_counts(score INTEGER PRIMARY KEY, n BIGINT NOT NULL)",
      "INSERT INTO results(id, entry, score, name, at_ms) VALUES (1, '0144Jonas', 4321, 'Jonas', 300),"
      " (2, '0144Ona', 4321, 'Ona', 100), (3, '0155Rita', 54321, 'Rita', 200), (4, '0144Ada', 4321, 'Ada', 300)",
      "INSERT INTO score_counts VALUES (4321, 3), (54321, 1)"};
  if (UsingPostgres()) {
    pqxx::connection c(database);
    pqxx::work w(c);
    for (const auto& sql : v1) w.exec(sql);
    w.exec("SELECT setval(pg_get_serial_sequence('results', 'id'), 4)");
    w.commit();
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
    for (const auto& sql : v1) ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  auto store = open();
  std::vector<std::string> names;
  for (const auto& r : store->page(0, 10).rows) names.push_back(r.nameUtf8);
  EXPECT_EQ(names, (std::vector<std::string>{"Rita", "Ona", "Jonas", "Ada"}));
  EXPECT_EQ(store->count(), 4);
  EXPECT_EQ(store->add(result("0144Ona", 4321, 900)).place, 2);
  const AddOutcome fresh = store->add(result("0144Eglė", 4321, 1000));
  EXPECT_TRUE(fresh.added);
  EXPECT_EQ(fresh.place, 5);
  EXPECT_GT(fresh.result.id, 4);
}

TEST(OpenStore, RejectsUnknownForms) {
  EXPECT_THROW(OpenStore("mysql://x"), std::invalid_argument);
  EXPECT_THROW(OpenStore("sqlite:"), std::invalid_argument);
  EXPECT_THROW(OpenStore("sqlite:/nonexistent-folder-pv/x.db"), StoreUnavailable);
}
