// A request as a client sends it to the results server: read by the front's header parser with
// the front's limits, and what it reads handed to the server's routing, over a SQLite store of
// its own, as a connection would hand it (no socket). Whatever the bytes, the reading ends in a
// request or in one of the answers to an unreadable one, a read request stays within the limits,
// the address believed behind the proxy is the proxy's last entry, every request gets one answer
// of the server's own, only a GET stores, and a stored result shows its own row and is found by
// its name at its place. The store keeps what earlier inputs stored, as a running server does.
//
// Input: one byte picks the peer (the trusted proxy among them), the rest is what it sent.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/token.h"
#include "server/page.h"
#include "server/request_parser.h"
#include "server/result_request.h"
#include "server/results_server.h"
#include "support.h"

namespace {

class Capture final : public server::Reply {
 public:
  bool send(server::HttpResponse r) override {
    std::lock_guard lock(mutex_);
    if (answered_) return false;
    response_ = std::move(r);
    answered_ = true;
    ++answers_;
    done_.notify_all();
    return true;
  }
  // The answer, once it has come (the database work answers from a worker thread).
  server::HttpResponse wait() {
    std::unique_lock lock(mutex_);
    const bool got = done_.wait_for(lock, std::chrono::seconds(20), [this] { return answered_; });
    if (!got) std::fprintf(stderr, "no answer in 20 s\n");
    FUZZ_REQUIRE(got);
    return response_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool answered_ = false;
  int answers_ = 0;
  server::HttpResponse response_;
};

server::ServerOptions options() {
  server::ServerOptions o;
  o.accessLog = nullptr;
  o.storesPerMinute = 0;  // every result reaches the store
  o.trustedProxy = server::AddressRange::Parse("127.0.0.0/8");
  return o;
}

server::ResultsServer& resultsServer() {
  static server::ResultsServer s(options(), server::OpenStore("sqlite:" + fuzz::scratchDir() + "/results.sqlite"));
  return s;
}

std::string_view lastEntry(std::string_view list) {
  const auto comma = list.rfind(',');
  return comma == std::string_view::npos ? list : list.substr(comma + 1);
}

bool hasBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

server::HttpResponse answer(const server::HttpRequest& req) {
  auto reply = std::make_shared<Capture>();
  resultsServer().handle(req, reply);
  return reply->wait();
}

std::size_t countOf(const std::string& s, std::string_view part) {
  std::size_t n = 0;
  for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

void findByName(const server::HttpRequest& stored, std::int64_t place) {
  const std::string_view target = stored.target;
  std::string_view raw = target.substr(target.find('?') + 1);
  raw = raw.substr(0, raw.find('#'));  // a fragment is no part of the query
  const auto query = server::ReadTableRequest(raw);
  const auto decoded = server::DecodeResultToken(*std::get<server::TableRequest>(query).pl);
  const std::string& name = std::get<server::DecodedResult>(decoded).nameUtf8;
  if (name.empty()) return;  // the search form asks for a name
  server::HttpRequest search = stored;
  search.target = "/top.php?vardas=" + core::PercentEncode(name);
  const server::HttpResponse r = answer(search);
  FUZZ_REQUIRE(r.status == 200 || r.status == 503);
  if (r.status != 200) return;
  const std::string row = ">" + server::GroupedNumber(place) + ".</a></td><td>" + server::HtmlEscape(name) + "</td>";
  // At most a page of one name is shown, best first; a result below it may be left out.
  if (countOf(r.body, "<tr>") < static_cast<std::size_t>(server::kRowsPerPage))
    FUZZ_REQUIRE(r.body.find(row) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  static const char* const kPeers[] = {"127.0.0.1", "203.0.113.7", "2001:db8::1", "::ffff:127.0.0.2"};
  const std::string peer = kPeers[fuzz::takeByte(input) % 4];

  const server::FrontLimits limits;
  server::RequestParser parser(limits);
  // The connection's buffer holds the header limit and a little more, and the header is read
  // from all that has arrived.
  input = input.substr(0, limits.maxHeaderBytes + server::kBufferExtra);
  boost::beast::error_code ec;
  parser.put(boost::asio::const_buffer(input.data(), input.size()), ec);
  if (ec && ec != boost::beast::http::error::need_more) {
    const int status = server::ReadFailureStatus(ec, parser.lineTooLong);
    FUZZ_REQUIRE(status == 400 || status == 414 || status == 431);
    return 0;
  }
  if (!parser.is_header_done()) return 0;  // the client has not finished: it waits, then times out

  FUZZ_REQUIRE(parser.method.size() + parser.target.size() + 11 <= limits.maxLineBytes);
  FUZZ_REQUIRE(parser.forwardedFor.size() <= limits.maxLineBytes);
  // The address the server believes is the last one of the last X-Forwarded-For, the one the
  // proxy appended, however much a client sent before it.
  boost::beast::http::request_parser<boost::beast::http::empty_body> reference;
  reference.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
  boost::beast::error_code referenceError;
  reference.put(boost::asio::const_buffer(input.data(), input.size()), referenceError);
  if (!referenceError && reference.is_header_done()) {
    std::string_view last;
    const auto [from, to] = reference.get().equal_range("X-Forwarded-For");
    for (auto f = from; f != to; ++f) last = {f->value().data(), f->value().size()};
    FUZZ_REQUIRE(lastEntry(parser.forwardedFor) == lastEntry(last));
  }
  server::HttpRequest req;
  req.method = parser.method;
  req.target = parser.target;
  req.peer = peer;
  req.forwardedFor = parser.forwardedFor;
  req.hasBody = !parser.is_done();

  // Only a GET stores: HEAD asks what GET would answer, and other methods are refused.
  const bool mayStore = req.method == "GET" || req.target.find("pl=") == std::string::npos;
  const std::int64_t storedBefore = mayStore ? 0 : resultsServer().store().page(0, 0).total;
  const server::HttpResponse r = answer(req);
  if (!mayStore) FUZZ_REQUIRE(resultsServer().store().page(0, 0).total == storedBefore);
  FUZZ_REQUIRE(r.status == 200 || r.status == 400 || r.status == 404 || r.status == 405 || r.status == 414 ||
               r.status == 503);
  FUZZ_REQUIRE(!r.body.empty());
  FUZZ_REQUIRE(!hasBreak(r.contentType));
  bool policy = false;
  for (const auto& [name, value] : r.headers) {
    FUZZ_REQUIRE(!hasBreak(name) && !hasBreak(value));
    policy = policy || name == "Content-Security-Policy";
  }
  FUZZ_REQUIRE(policy);
  if (r.contentType.rfind("text/html", 0) == 0) FUZZ_REQUIRE(r.body.rfind("<!DOCTYPE html>", 0) == 0);
  FUZZ_REQUIRE(r.headOnly == (req.method == "HEAD"));
  // A result that was taken shows the table with its own row in focus, and a search for its
  // name finds it at the same place.
  const auto placeAt = r.logFields.find(",\"place\":");
  if (r.status == 200 && req.method == "GET" && placeAt != std::string::npos) {
    FUZZ_REQUIRE(r.body.find("id=\"jusu\"") != std::string::npos);
    findByName(req, std::stoll(r.logFields.substr(placeAt + 9)));
  }
  return 0;
}
