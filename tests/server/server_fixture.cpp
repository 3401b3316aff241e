#include "server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>

#include "core/cp1257.h"
#include "core/token.h"

using namespace server;

namespace servertest {

bool UsingPostgres() {
  const char* db = std::getenv("PV_TEST_DATABASE");
  return db && *db;
}

std::string TokenFor(const std::string& entryUtf8) { return core::InternetToken(core::cp(entryUtf8)); }
std::string Encoded(const std::string& entryUtf8) { return core::PercentEncode(TokenFor(entryUtf8)); }
std::string StoreTarget(const std::string& entryUtf8) { return "/top.php?pl=" + Encoded(entryUtf8) + "&n=3"; }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int CompleteAnswers(const std::string& text) {
  int n = 0;
  std::size_t at = 0;
  for (;;) {
    const auto end = text.find("\r\n\r\n", at);
    if (end == std::string::npos) return n;
    const auto cl = text.find("Content-Length: ", at);
    const std::size_t length = cl != std::string::npos && cl < end ? std::stoul(text.substr(cl + 16)) : 0;
    if (text.size() < end + 4 + length) return n;
    at = end + 4 + length;
    ++n;
  }
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void StoreTest::SetUp() {
  static std::atomic<int> counter{0};
  tempDir = std::filesystem::temp_directory_path() /
            ("pv-server-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(tempDir);
  if (UsingPostgres()) {
    database = std::getenv("PV_TEST_DATABASE");
    pqxx::connection c(database);
    pqxx::work w(c);
    w.exec("SET LOCAL client_min_messages = warning");
    w.exec("DROP TABLE IF EXISTS results, score_counts, pv_schema");
    w.commit();
  } else {
    database = "sqlite:" + (tempDir / "results.db").string();
  }
}

void StoreTest::TearDown() { std::filesystem::remove_all(tempDir); }

void ControlledStore::check() {
  while (hang) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (down) throw StoreUnavailable("test: switched off");
}
std::vector<AddOutcome> ControlledStore::addMany(const std::vector<NewResult>& rs) {
  check();
  return inner->addMany(rs);
}
TableSlice ControlledStore::page(std::int64_t o, int l) {
  check();
  return inner->page(o, l);
}
std::vector<PlacedResult> ControlledStore::byName(const std::string& n, int l) {
  check();
  return inner->byName(n, l);
}
std::optional<StoredResult> ControlledStore::removeAt(std::int64_t p) { return inner->removeAt(p); }
std::optional<StoredResult> ControlledStore::removeEntry(const std::string& e) { return inner->removeEntry(e); }
void ControlledStore::ping() {
  check();
  inner->ping();
}

void ServerTest::start(std::function<void(ServerOptions&)> tweak) {
  auto s = std::make_unique<ControlledStore>(open());
  store = s.get();
  logPath = tempDir / "access.log";
  log = std::fopen(logPath.c_str(), "w");
  ServerOptions o;
  o.port = 0;
  o.threads = 2;
  o.storesPerMinute = 0;
  o.accessLog = log;
  o.nowMs = [this] { return clockMs.load(); };
  if (tweak) tweak(o);
  srv = std::make_unique<ResultsServer>(o, std::move(s));
  port = srv->bind();
  ASSERT_GT(port, 0);
  runner = std::thread([this] { srv->run(); });
}

void ServerTest::TearDown() {
  if (store) store->hang = false;
  if (srv) {
    srv->stop();
    runner.join();
    srv.reset();
  }
  store = nullptr;
  if (log) std::fclose(log);
  log = nullptr;
  StoreTest::TearDown();
}

Answer ParseAnswer(const std::string& text) {
  Answer a;
  if (text.rfind("HTTP/1.1 ", 0) == 0) a.status = std::atoi(text.c_str() + 9);
  const auto end = text.find("\r\n\r\n");
  a.head = text.substr(0, end);
  if (end != std::string::npos) a.body = text.substr(end + 4);
  return a;
}

std::string Answer::header(const std::string& name) const {
  const auto at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  const auto from = at + 4 + name.size();
  return head.substr(from, head.find("\r\n", from) - from);
}

Answer ServerTest::request(const std::string& method, const std::string& target, const std::string& extraHeaders) {
  RawConnection c(port);
  c.send(method + " " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n" + extraHeaders + "\r\n");
  return ParseAnswer(c.readUntilClosed(std::chrono::seconds(30)));
}

std::string ServerTest::accessLog(std::size_t lines) {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(logPath);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

RawConnection::RawConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const auto n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawConnection::readAnswers(int count, std::chrono::milliseconds within) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + within;
  while (fd_ >= 0 && !eof_ && (count <= 0 || CompleteAnswers(text) < count)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[65536];
    const auto n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      eof_ = true;
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds within) { return readAnswers(0, within); }

bool RawConnection::closedBy(std::chrono::milliseconds within) {
  readUntilClosed(within);
  return eof_;
}

}  // namespace servertest
