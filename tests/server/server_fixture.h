// A fresh, empty store for each test: a SQLite file in a temporary folder, or the PostgreSQL
// database named by PV_TEST_DATABASE (which the PostgreSQL run of these tests sets up). The
// server tests run a whole server on it, on a free local port.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/results_server.h"
#include "server/store.h"

namespace servertest {

bool UsingPostgres();
// The token the game would send for an entry line given in UTF-8 (converted to code page 1257).
std::string TokenFor(const std::string& entryUtf8);
std::string Encoded(const std::string& entryUtf8);  // TokenFor, percent-encoded as the game sends it
std::string StoreTarget(const std::string& entryUtf8);  // /top.php?pl=...&n=3
bool Has(const std::string& text, const std::string& part);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<server::ResultStore> open() { return server::OpenStore(database, storeOptions); }
  std::string database;
  server::StoreOptions storeOptions;
  std::filesystem::path tempDir;
};

// A store that can be switched off (a database that is gone and comes back) or made to hang
// (a database that does not answer) until released.
class ControlledStore : public server::ResultStore {
 public:
  explicit ControlledStore(std::unique_ptr<server::ResultStore> s) : inner(std::move(s)) {}
  std::vector<server::AddOutcome> addMany(const std::vector<server::NewResult>& rs) override;
  server::TableSlice page(std::int64_t o, int l) override;
  std::vector<server::PlacedResult> byName(const std::string& n, int l) override;
  std::optional<server::StoredResult> removeAt(std::int64_t p) override;
  std::optional<server::StoredResult> removeEntry(const std::string& e) override;
  void ping() override;
  int concurrency() const override { return inner->concurrency(); }
  // No cached pages unless asked for: a switched-off or hanging store must be asked every time.
  std::optional<std::uint64_t> version() const override { return forwardVersion ? inner->version() : std::nullopt; }
  std::atomic<bool> down{false}, hang{false}, forwardVersion{false};
  std::unique_ptr<server::ResultStore> inner;

 private:
  void check();
};

// One answer as it came over the wire.
struct Answer {
  int status = 0;
  std::string head, body;
  std::string header(const std::string& name) const;  // the value, "" when absent
};
Answer ParseAnswer(const std::string& text);

class ServerTest : public StoreTest {
 protected:
  // tweak may change the options before the server starts (deadlines, limits...).
  void start(std::function<void(server::ServerOptions&)> tweak = {});
  void TearDown() override;
  // One request on a fresh connection, read to the end of the answer: status and whole text.
  Answer request(const std::string& method, const std::string& target, const std::string& extraHeaders = "");
  Answer get(const std::string& target) { return request("GET", target); }
  std::int64_t storedCount() { return store->inner->count(); }
  // The access log so far, once it holds at least this many lines.
  std::string accessLog(std::size_t lines);

  std::atomic<std::int64_t> clockMs{1'800'000'000'000};
  ControlledStore* store = nullptr;
  std::unique_ptr<server::ResultsServer> srv;
  std::thread runner;
  int port = 0;
  std::filesystem::path logPath;
  std::FILE* log = nullptr;
};

// A plain TCP connection to the test server, for what a library client would not send.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool send(const std::string& bytes);
  // Reads until the server closes or `within` passes; returns what came.
  std::string readUntilClosed(std::chrono::milliseconds within);
  // Reads until text holds `count` answers (or the server closes, or `within` passes).
  std::string readAnswers(int count, std::chrono::milliseconds within);
  bool closedBy(std::chrono::milliseconds within);  // the server closed the connection in time
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool eof_ = false;
};

int CountOf(const std::string& text, const std::string& part);
// Whole answers (headers and a body of their Content-Length) at the start of text.
int CompleteAnswers(const std::string& text);

}  // namespace servertest
