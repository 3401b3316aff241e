// The server's network side under hostile and careless clients: slow and silent connections,
// pipelining, header floods, too many connections, HEAD, a proxy in front, and the metrics.
// Deadlines are shortened so that the tests are quick; they assert that a deadline is kept
// (within a generous multiple), never how fast anything is.
#include <algorithm>
#include <chrono>
#include <vector>

#include "server_fixture.h"

using namespace server;
using namespace std::chrono_literals;
using servertest::Answer;
using servertest::CompleteAnswers;
using servertest::CountOf;
using servertest::Encoded;
using servertest::Has;
using servertest::ParseAnswer;
using servertest::RawConnection;
using servertest::StoreTarget;

namespace {

constexpr auto kHeaderDeadline = 300ms;
constexpr auto kIdleDeadline = 200ms;
constexpr auto kGenerous = 10;  // a deadline is kept when the connection ends within 10 times it

class FrontTest : public servertest::ServerTest {
 protected:
  void startShort(std::function<void(ServerOptions&)> more = {}) {
    start([&](ServerOptions& o) {
      o.limits.headerDeadline = kHeaderDeadline;
      o.limits.idleDeadline = kIdleDeadline;
      o.fixedPage = true;
      if (more) more(o);
    });
  }
  static std::string req(const std::string& target, const std::string& method = "GET") {
    return method + " " + target + " HTTP/1.1\r\nHost: t\r\n\r\n";
  }
};

TEST_F(FrontTest, SlowAndSilentClientsAreCutAtTheDeadlineWhileOthersAreServed) {
  startShort([](ServerOptions& o) { o.limits.maxPerAddress = 1000; });  // every test client is 127.0.0.1
  // More slow clients than the old server had threads: each has sent half a request line.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port));
    slow.back()->send("GET /hea");
  }
  std::vector<std::unique_ptr<RawConnection>> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(std::make_unique<RawConnection>(port));
  EXPECT_EQ(get("/health").status, 200);
  EXPECT_EQ(get("/fixed").status, 200);
  // One that goes on sending a byte now and then is cut at the header deadline all the same.
  RawConnection trickle(port);
  const auto begin = std::chrono::steady_clock::now();
  const std::string line = "GET /health HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
  bool cut = false;
  for (char c : line) {
    if (!trickle.send(std::string(1, c)) || trickle.closedBy(20ms)) {
      cut = true;
      break;
    }
  }
  EXPECT_TRUE(cut) << "a byte-by-byte header was read for "
                   << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count()
                   << " ms";
  for (auto& c : slow) EXPECT_TRUE(c->closedBy(kGenerous * kHeaderDeadline));
  for (auto& c : silent) EXPECT_TRUE(c->closedBy(kGenerous * kHeaderDeadline));
  EXPECT_EQ(get("/health").status, 200);
}

TEST_F(FrontTest, IdleKeepAliveConnectionsAreClosed) {
  startShort([](ServerOptions& o) { o.limits.maxPerAddress = 1000; });
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port));
    idle.back()->send(req("/fixed"));
    ASSERT_EQ(CompleteAnswers(idle.back()->readAnswers(1, 10s)), 1);
  }
  EXPECT_EQ(get("/health").status, 200);  // 200 idle connections hold nobody up
  for (auto& c : idle) EXPECT_TRUE(c->closedBy(kGenerous * kIdleDeadline));
}

TEST_F(FrontTest, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
  startShort();
  RawConnection c(port);
  c.send(req("/health") + req("/top.php") + req("/nowhere") + req(StoreTarget("0144Ona")) + req("/fixed") +
         req("/top.php?p=x"));
  const std::string text = c.readAnswers(6, 10s);
  ASSERT_EQ(CompleteAnswers(text), 6) << text;
  std::vector<int> statuses;
  for (auto at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1))
    statuses.push_back(std::atoi(text.c_str() + at + 9));
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 404, 200, 200, 400}));
  EXPECT_LT(text.find("ok\n"), text.find("Lentelėje dar nėra"));
  EXPECT_LT(text.find("Puslapis nerastas"), text.find("Jūsų rezultatas įrašytas"));
  // Still open, and still answering.
  c.send(req("/health"));
  EXPECT_EQ(CompleteAnswers(c.readAnswers(1, 10s)), 1);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(FrontTest, OversizedHeadersAre431AndTheConnectionIsClosed) {
  startShort();
  std::string manyLines, bigTotal;
  for (int i = 0; i < 65; ++i) manyLines += "X-A" + std::to_string(i) + ": b\r\n";
  for (int i = 0; i < 20; ++i) bigTotal += "X-B" + std::to_string(i) + ": " + std::string(1000, 'c') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"one line over 8 KB", "GET /health HTTP/1.1\r\nX-Long: " + std::string(8300, 'a') + "\r\n\r\n", 431},
      {"65 lines", "GET /health HTTP/1.1\r\n" + manyLines + "\r\n", 431},
      {"over 16 KB in all", "GET /health HTTP/1.1\r\n" + bigTotal + "\r\n", 431},
      {"a request line over 8 KB", "GET /health?" + std::string(8300, 'a') + " HTTP/1.1\r\n\r\n", 414},
  };
  for (const auto& c : cases) {
    RawConnection conn(port);
    conn.send(c.request);
    const Answer a = ParseAnswer(conn.readUntilClosed(10s));
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_TRUE(Has(a.body, "<html lang=\"lt\">")) << c.what;
    EXPECT_EQ(a.header("Connection"), "close") << c.what;
  }
  // A flood of short header lines: answered 431 after the first 16 KB, and cut off.
  RawConnection flood(port);
  flood.send("GET /health HTTP/1.1\r\n");
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += "X: y\r\n";
  bool stopped = false;
  for (int i = 0; i < 10000 && !stopped; ++i) stopped = !flood.send(chunk);  // up to 60 MB
  EXPECT_TRUE(stopped) << "60 MB of header lines were taken";
  EXPECT_EQ(get("/health").status, 200);
}

TEST_F(FrontTest, ConnectionsAreCappedPerAddressAndInAll) {
  struct Case {
    const char* what;
    std::size_t perAddress, total;
    bool trustLocalProxy;
    std::size_t admitted;
  };
  for (const Case& c : {Case{"per address", 5, 100, false, 5}, Case{"in all", 64, 6, true, 6},
                        Case{"the trusted proxy is not held to the per-address cap", 5, 100, true, 8}}) {
    SCOPED_TRACE(c.what);
    startShort([&](ServerOptions& o) {
      o.limits.maxPerAddress = c.perAddress;
      o.limits.maxConnections = c.total;
      o.limits.headerDeadline = 10s;  // the held connections must stay while the others try
      if (c.trustLocalProxy) o.trustedProxy = AddressRange::Parse("127.0.0.1/32");
    });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (std::size_t i = 0; i < c.admitted; ++i) held.push_back(std::make_unique<RawConnection>(port));
    // The held ones are served...
    held.front()->send(req("/health"));
    EXPECT_EQ(CompleteAnswers(held.front()->readAnswers(1, 10s)), 1);
    if (c.admitted < 8) {
      // ...and one more is closed at once, unanswered.
      RawConnection extra(port);
      extra.send(req("/health"));
      EXPECT_EQ(extra.readUntilClosed(10s), "");
    }
    held.clear();
    TearDown();
    SetUp();
  }
}

TEST_F(FrontTest, HeadAnswersLikeGetAndStoresNothing) {
  startShort();
  const Answer getTable = get("/top.php");
  RawConnection c(port);
  c.send("HEAD /top.php HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  const Answer headTable = ParseAnswer(c.readUntilClosed(10s));
  EXPECT_EQ(headTable.status, 200);
  EXPECT_EQ(headTable.header("Content-Length"), getTable.header("Content-Length"));
  EXPECT_EQ(headTable.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(headTable.body, "");
  RawConnection s(port);
  s.send("HEAD " + StoreTarget("0177Ona") + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  const Answer headStore = ParseAnswer(s.readUntilClosed(10s));
  EXPECT_EQ(headStore.status, 200);
  EXPECT_EQ(headStore.body, "");
  EXPECT_EQ(storedCount(), 0);
  RawConnection bad(port);
  bad.send("HEAD /top.php?pl=" + Encoded("0107Ona") + "&n=3 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(ParseAnswer(bad.readUntilClosed(10s)).status, 400);
  // The GET that follows stores it, once.
  EXPECT_TRUE(Has(get(StoreTarget("0177Ona")).body, "Jūsų rezultatas įrašytas"));
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(FrontTest, ForwardedForIsBelievedOnlyFromTheTrustedProxy) {
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "behind the trusted proxy" : "no proxy trusted");
    startShort([&](ServerOptions& o) {
      o.storesPerMinute = 1;
      if (trusted) o.trustedProxy = AddressRange::Parse("127.0.0.0/8");
    });
    const int first = request("GET", StoreTarget("0144Ona"), "X-Forwarded-For: 198.51.100.7\r\n").status;
    const int other = request("GET", StoreTarget("0144Jonas"), "X-Forwarded-For: 203.0.113.1, 198.51.100.8\r\n").status;
    const int again = request("GET", StoreTarget("0144Rita"), "X-Forwarded-For: 198.51.100.7\r\n").status;
    EXPECT_EQ(first, 200);
    EXPECT_EQ(other, trusted ? 200 : 429);  // a client's own claim does not make it someone else
    EXPECT_EQ(again, 429);
    const std::string text = accessLog(3);
    EXPECT_EQ(Has(text, "\"remote\":\"198.51.100.8\""), trusted);
    EXPECT_FALSE(Has(text, "203.0.113.1"));
    TearDown();
    SetUp();
  }
}

// A client behind the proxy pads X-Forwarded-For with headers of its own; the proxy's entry comes
// last and is still the one believed, so the padding names nobody else.
TEST_F(FrontTest, PaddedForwardedForStillEndsWithTheProxysEntry) {
  startShort([](ServerOptions& o) {
    o.storesPerMinute = 1;
    o.trustedProxy = AddressRange::Parse("127.0.0.0/8");
  });
  std::string padding;
  while (padding.size() < 8100) padding += "192.0.2.1,";
  padding += "192.0.2.1";
  EXPECT_EQ(request("GET", StoreTarget("0144Ona"), "X-Forwarded-For: 198.51.100.7\r\n").status, 200);
  const std::string claimed = "X-Forwarded-For: " + padding + "\r\nX-Forwarded-For: 203.0.113.1, 203.0.113.1, 203.0.113.1, "
                              "203.0.113.1, 203.0.113.1, 203.0.113.1, 203.0.113.1, 203.0.113.1\r\n";
  EXPECT_EQ(request("GET", StoreTarget("0144Jonas"), claimed + "X-Forwarded-For: 198.51.100.7\r\n").status, 429);
  EXPECT_FALSE(Has(accessLog(2), "203.0.113.1"));
}

TEST_F(FrontTest, MalformedRequestsAre400AndTheLogHoldsNoneOfTheirBytes) {
  startShort();
  const std::string token = Encoded("0177Ona");
  for (const std::string& bad :
       {"GET /top.php?pl=" + token + "&n=3 HTTP/1.1 extra\r\n\r\n", "G\x01T /top.php?pl=" + token + " HTTP/1.1\r\n\r\n",
        "GET /top.php?pl=" + token + "\r\n\r\n", "GET /top.php?pl=" + token + " HTTP/1.1\r\nbad header\r\n\r\n"}) {
    RawConnection c(port);
    c.send(bad);
    EXPECT_EQ(ParseAnswer(c.readUntilClosed(10s)).status, 400) << bad;
  }
  const std::string text = accessLog(4);
  EXPECT_EQ(CountOf(text, "\"status\":400"), 4) << text;
  EXPECT_FALSE(Has(text, token));
  EXPECT_FALSE(Has(text, "pl="));
  EXPECT_FALSE(Has(text, "Ona"));
  EXPECT_EQ(storedCount(), 0);
}

TEST_F(FrontTest, MetricsOnTheirOwnAddressOnly) {
  startShort([](ServerOptions& o) { o.metricsHost = "127.0.0.1"; });
  get(StoreTarget("0144Ona"));
  get("/nowhere");
  EXPECT_EQ(get("/metrics").status, 404);  // not on the public address
  const int metrics = srv->metricsPort();
  ASSERT_GT(metrics, 0);
  RawConnection c(metrics);
  c.send("GET /metrics HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  const Answer a = ParseAnswer(c.readUntilClosed(10s));
  EXPECT_EQ(a.status, 200);
  EXPECT_TRUE(Has(a.header("Content-Type"), "text/plain; version=0.0.4")) << a.head;
  for (const char* line : {"pv_http_requests_total{status=\"200\"} 1", "pv_http_requests_total{status=\"404\"} 2",
                           "pv_results_stored_total{kind=\"added\"} 1", "pv_unavailable_total 0",
                           "pv_open_connections ", "pv_database_seconds_count "})
    EXPECT_TRUE(Has(a.body, line)) << line << "\n" << a.body;
}

}  // namespace
