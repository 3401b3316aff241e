// Where the results server keeps results: one small interface, an embedded SQLite back-end and
// a PostgreSQL back-end for several server processes sharing one database.
//
// Order of the table: best score first; within one score, the order of arrival. Each score keeps
// a count and a sequence (1, 2, 3 ... in arrival order, without gaps), so that the place of any
// result and the start of any page follow from the counts and one key, never from counting or
// skipping rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// A result as the game sends it: the entry line (packed score + name) is the identity of the
// result, so the same token sent twice is one result.
struct NewResult {
  std::string entryUtf8;  // the whole entry line, converted from code page 1257
  std::int32_t score;    // total points, decoded from the packed score
  std::string nameUtf8;  // the name, already converted for display
  std::int64_t atMs;     // when it arrived, Unix milliseconds
};

struct StoredResult {
  std::int64_t id = 0;
  std::int32_t score = 0;
  std::string nameUtf8;
  std::int64_t atMs = 0;
  bool operator==(const StoredResult&) const = default;
};

struct AddOutcome {
  StoredResult result;  // as stored (the first arrival when it was already there)
  bool added = false;   // false: the same result was stored before
  std::int64_t place = 0;  // 1-based, best first, ties by arrival
};

// One page of the table with the total it was read against (one snapshot).
struct TableSlice {
  std::vector<StoredResult> rows;
  std::int64_t total = 0;
};

struct PlacedResult {
  StoredResult result;
  std::int64_t place = 0;
};

// The database is locked, full, gone, replaced or too slow. The caller answers 503; the store
// reconnects by itself on a later call where that can help.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StoreOptions {
  // How long one database call may take (a lock wait, a statement, a connection) before it is
  // given up: the caller has answered 503 by then anyway.
  int deadlineMs = 2000;
  int connections = 16;  // PostgreSQL connections; SQLite has one owner connection
};

class ResultStore {
 public:
  virtual ~ResultStore() = default;
  // Stores each result unless the same entry line is there already (also earlier in the same
  // call). Atomic: either all are durable when this returns, or it throws and none was stored.
  virtual std::vector<AddOutcome> addMany(const std::vector<NewResult>& rs) = 0;
  AddOutcome add(const NewResult& r) { return addMany({r}).at(0); }
  // Rows from a 0-based place, best first, and the total of the same moment.
  virtual TableSlice page(std::int64_t offset, int limit) = 0;
  std::int64_t count() { return page(0, 0).total; }
  // The stored results of one name, best first, with their places.
  virtual std::vector<PlacedResult> byName(const std::string& nameUtf8, int limit) = 0;
  // Removes the result at a 1-based place, or the one with this entry line; the places behind
  // it move up. nullopt: there was no such result.
  virtual std::optional<StoredResult> removeAt(std::int64_t place) = 0;
  virtual std::optional<StoredResult> removeEntry(const std::string& entryUtf8) = 0;
  // Throws StoreUnavailable unless the database answers and can be written.
  virtual void ping() = 0;
  // How many callers may usefully work at once; a store of 1 gains from batched addMany calls.
  virtual int concurrency() const = 0;
  // A number that changes whenever the table changes: at once for this process's own changes,
  // and for other processes' changes to a shared database within the short time the store
  // documents. nullopt while the store cannot tell (it has not heard from its database lately).
  // Pages read at one version may be shown again while it stands.
  virtual std::optional<std::uint64_t> version() const { return std::nullopt; }
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Creates or migrates the schema,
// once for the process. Throws std::invalid_argument for an unknown form, StoreUnavailable when
// it cannot connect or the database is owned by another server.
std::unique_ptr<ResultStore> OpenStore(const std::string& database, const StoreOptions& o = {});

std::unique_ptr<ResultStore> OpenSqliteStore(const std::string& path, const StoreOptions& o);
std::unique_ptr<ResultStore> OpenPostgresStore(const std::string& uri, const StoreOptions& o);

}  // namespace server
