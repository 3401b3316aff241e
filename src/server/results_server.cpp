#include "server/results_server.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <ctime>
#include <thread>
#include <vector>

#include "server/db_pool.h"
#include "server/metrics.h"
#include "server/page.h"
#include "server/page_cache.h"
#include "server/result_request.h"

namespace server {
namespace {

constexpr std::size_t kMaxTargetBytes = 1024;
constexpr const char* kUnavailableRetry = "30";

void jsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      // Outside input; keeping the log line ASCII keeps it one parseable line.
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string isoTime(std::int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

std::string_view rawQueryOf(std::string_view target) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return {};
  target.remove_prefix(q + 1);
  return target.substr(0, target.find('#'));
}

// The log names only paths of ours: anything else a client put in its path could be a token.
std::string_view loggedPath(std::string_view path) {
  for (std::string_view known : {"/top.php", "/health", "/fixed", "/metrics", "/"})
    if (path == known) return known;
  return "(other)";
}

HttpResponse page(int status, std::string html) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(html);
  return r;
}

HttpResponse message(int status, const std::string& heading, const std::string& text) {
  return page(status, RenderMessage(heading, text));
}

HttpResponse plain(int status, std::string text) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = std::move(text);
  return r;
}

std::string event(const char* name) { return std::string(",\"event\":\"") + name + "\""; }

HttpResponse unavailable(bool storing) {
  HttpResponse r = message(503, "Lentelė laikinai nepasiekiama",
                           storing ? "Rezultatų lentelė šiuo metu nepasiekiama, todėl jūsų rezultatas gali būti "
                                     "neįrašytas. Atidarykite tą patį adresą po kelių minučių: tas pats rezultatas "
                                     "du kartus neįrašomas."
                                   : "Rezultatų lentelė šiuo metu nepasiekiama. Bandykite po kelių minučių.");
  r.headers.emplace_back("Retry-After", kUnavailableRetry);
  r.headers.emplace_back("Cache-Control", "no-store");
  r.logFields = event("store_unavailable");
  return r;
}

HttpResponse errorPage(int status) {
  switch (status) {
    case 404: return message(404, "Puslapis nerastas", "Tokio puslapio šiame serveryje nėra.");
    case 414: return message(414, "Per ilgas adresas", "Toks ilgas adresas nepriimamas.");
    case 431: return message(431, "Per didelė užklausa", "Tokia didelė užklausa nepriimama.");
    default: return message(status, "Neteisinga užklausa", "Serveris šios užklausos nesupranta.");
  }
}

}  // namespace

bool RateLimiter::allow(const std::string& address, std::int64_t nowMs) {
  if (perMinute_ <= 0) return true;
  const double capacity = perMinute_;
  const double perMs = perMinute_ / 60000.0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > 100000) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      if (it->second.tokens + static_cast<double>(nowMs - it->second.atMs) * perMs >= capacity)
        it = buckets_.erase(it);
      else
        ++it;
    }
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{capacity, nowMs});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(capacity, b.tokens + static_cast<double>(std::max<std::int64_t>(0, nowMs - b.atMs)) * perMs);
    b.atMs = nowMs;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

struct ResultsServer::Impl {
  Impl(ServerOptions o, std::unique_ptr<ResultStore> s);

  void handle(HttpRequest req, ReplyPtr reply);
  void table(const HttpRequest& req, bool head, const ReplyPtr& reply);
  void storeResult(const HttpRequest& req, const DecodedResult& d, const ReplyPtr& reply);
  TablePage readPage(std::int64_t pageNumber);
  void health(const ReplyPtr& reply);
  // Runs work on the database pool; a full queue or an overrun deadline answers 503.
  void onDatabase(const ReplyPtr& reply, bool storing, bool head, std::optional<NewResult> result,
                  std::function<HttpResponse(const AddOutcome*)> work);
  bool send(const ReplyPtr& reply, HttpResponse r, bool head = false);
  void logAnswer(const HttpRequest* req, const std::string& peer, const HttpResponse& r, std::chrono::microseconds took);
  std::int64_t now() const;
  std::string clientOf(const HttpRequest& req) const {
    return ClientAddress(req.peer, req.forwardedFor, options.trustedProxy);
  }

  ServerOptions options;
  std::unique_ptr<ResultStore> store;
  RateLimiter limiter;
  Metrics metrics;
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning;
  DbPool pool;
  std::unique_ptr<HttpFront> front, metricsFront;
  std::mutex logMutex;
  std::string fixedPage;
  PageCache pages;
  int metricsPort = -1;
  std::once_flag stopped;
};

ResultsServer::Impl::Impl(ServerOptions o, std::unique_ptr<ResultStore> s)
    : options(std::move(o)),
      store(std::move(s)),
      limiter(options.storesPerMinute),
      io(std::max(1, options.threads)),
      keepRunning(io.get_executor()),
      pool(*store, options.dbQueue),
      fixedPage(RenderMessage("Pastovus puslapis", "Matavimui: visada tas pats.")) {
  FrontLimits limits = options.limits;
  if (options.trustedProxy) limits.unlimitedPeer = [r = *options.trustedProxy](const std::string& p) { return r.contains(p); };
  FrontHooks hooks;
  hooks.handle = [this](HttpRequest req, ReplyPtr reply) { handle(std::move(req), std::move(reply)); };
  hooks.errorPage = [](int status) { return errorPage(status); };
  hooks.answered = [this](const HttpRequest* req, const std::string& peer, const HttpResponse& r,
                          std::chrono::microseconds took) { logAnswer(req, peer, r, took); };
  hooks.connections = [this](int d) { metrics.connections(d); };
  front = std::make_unique<HttpFront>(io, limits, hooks);
  if (!options.metricsHost.empty()) {
    FrontHooks m;
    m.handle = [this](HttpRequest req, ReplyPtr reply) {
      if (pathOf(req.target) != "/metrics") return void(reply->send(plain(404, "not found\n")));
      HttpResponse r = plain(200, metrics.render());
      r.contentType = "text/plain; version=0.0.4; charset=utf-8";
      r.headOnly = req.method == "HEAD";
      reply->send(std::move(r));
    };
    m.errorPage = [](int status) { return plain(status, "bad request\n"); };
    metricsFront = std::make_unique<HttpFront>(io, options.limits, m);
  }
}

std::int64_t ResultsServer::Impl::now() const {
  if (options.nowMs) return options.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool ResultsServer::Impl::send(const ReplyPtr& reply, HttpResponse r, bool head) {
  // No page of ours runs a script; the policy makes sure none injected could.
  r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  r.headOnly = head;
  return reply->send(std::move(r));
}

void ResultsServer::Impl::handle(HttpRequest req, ReplyPtr reply) {
  const bool head = req.method == "HEAD";
  if (req.method != "GET" && !head) {
    HttpResponse r = message(405, "Neleistinas veiksmas", "Šis serveris tik rodo puslapius (GET).");
    r.headers.emplace_back("Allow", "GET, HEAD");
    r.close = req.hasBody;
    return void(send(reply, std::move(r)));
  }
  if (req.target.size() > kMaxTargetBytes) {
    HttpResponse r = errorPage(414);
    r.logFields = event("too_long");
    return void(send(reply, std::move(r), head));
  }
  const std::string_view path = pathOf(req.target);
  if (path == "/top.php") return table(req, head, reply);
  if (path == "/health") return health(reply);
  if (options.fixedPage && path == "/fixed") {
    HttpResponse r = page(200, fixedPage);
    r.logFields = event("fixed");
    return void(send(reply, std::move(r), head));
  }
  send(reply, errorPage(404), head);
}

void ResultsServer::Impl::onDatabase(const ReplyPtr& reply, bool storing, bool head, std::optional<NewResult> result,
                                     std::function<HttpResponse(const AddOutcome*)> work) {
  auto fail = [this, reply, storing, head](const std::string& why) {
    if (send(reply, unavailable(storing), head)) {
      metrics.unavailable();
      std::fprintf(stderr, "protovartija-server: %s\n", why.c_str());
    }
  };
  DbPool::Job job;
  job.result = std::move(result);
  job.deadline = DbPool::Clock::now() + options.dbDeadline;
  job.fail = fail;
  job.run = [this, reply, head, work = std::move(work)](const AddOutcome* out) {
    const auto start = std::chrono::steady_clock::now();
    HttpResponse r = work(out);
    metrics.databaseMicros(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    send(reply, std::move(r), head);
  };
  if (!pool.submit(std::move(job))) fail("the database queue is full");
}

// The rows of one page and the total, read together.
TablePage ResultsServer::Impl::readPage(std::int64_t pageNumber) {
  TablePage t;
  t.page = pageNumber;
  t.firstPlace = (t.page - 1) * kRowsPerPage + 1;
  TableSlice slice = store->page(t.firstPlace - 1, kRowsPerPage);
  t.total = slice.total;
  t.rows = std::move(slice.rows);
  t.pages = std::max<std::int64_t>(1, (t.total + kRowsPerPage - 1) / kRowsPerPage);
  return t;
}

void ResultsServer::Impl::table(const HttpRequest& req, bool head, const ReplyPtr& reply) {
  auto parsed = ReadTableRequest(rawQueryOf(req.target));
  if (auto* bad = std::get_if<BadRequest>(&parsed)) {
    HttpResponse r = message(400, "Neteisinga užklausa", bad->messageUtf8);
    r.logFields = event("bad_query");
    return void(send(reply, std::move(r), head));
  }
  const TableRequest tr = std::get<TableRequest>(parsed);
  if (tr.pl) {
    auto decoded = DecodeResultToken(*tr.pl);
    if (auto* bad = std::get_if<BadRequest>(&decoded)) {
      HttpResponse r = message(400, "Neteisingas rezultatas", bad->messageUtf8 + " Rezultatas neįrašytas.");
      r.logFields = event("bad_token");
      return void(send(reply, std::move(r), head));
    }
    // HEAD asks what GET would answer but must change nothing: it gets the table as it stands.
    if (!head) return storeResult(req, std::get<DecodedResult>(decoded), reply);
  }
  const std::int64_t pageNumber = tr.pl ? 1 : tr.page;
  const std::optional<std::uint64_t> version = store->version();
  if (version && !tr.name) {
    if (auto cached = pages.find(pageNumber, *version)) {
      HttpResponse r = page(200, *cached);
      r.headers.emplace_back("Cache-Control", tr.pl ? "no-store" : "no-cache");
      r.logFields = event("table");
      return void(send(reply, std::move(r), head));
    }
  }
  onDatabase(reply, false, head, std::nullopt, [this, tr, pageNumber, version](const AddOutcome*) {
    HttpResponse r;
    if (tr.name) {
      r = page(200, RenderSearch(*tr.name, store->byName(*tr.name, kRowsPerPage)));
      r.logFields = event("search");
    } else {
      const TablePage t = readPage(pageNumber);
      if (t.page > t.pages) {
        r = message(400, "Neteisinga užklausa", "Tokio puslapio nėra: lentelėje yra " + std::to_string(t.pages) + " puslapių.");
        r.logFields = event("bad_query");
      } else {
        r = page(200, RenderTable(t));
        r.logFields = event("table");
        if (version) pages.put(pageNumber, *version, r.body);
      }
    }
    r.headers.emplace_back("Cache-Control", tr.pl ? "no-store" : "no-cache");
    return r;
  });
}

void ResultsServer::Impl::storeResult(const HttpRequest& req, const DecodedResult& d, const ReplyPtr& reply) {
  if (!limiter.allow(clientOf(req), now())) {
    HttpResponse r = message(429, "Per daug rezultatų",
                             "Iš šio adreso per trumpą laiką atsiųsta per daug rezultatų. Palaukite minutę ir "
                             "bandykite dar kartą. Rezultatas neįrašytas.");
    r.headers.emplace_back("Retry-After", "60");
    r.logFields = event("rate_limited");
    return void(send(reply, std::move(r)));
  }
  // The answer is made only after the result is committed: 200 means it is kept.
  onDatabase(reply, true, false, NewResult{d.entryUtf8, d.score, d.nameUtf8, now()}, [this](const AddOutcome* out) {
    metrics.stored(out->added);
    TablePage t = readPage((out->place - 1) / kRowsPerPage + 1);
    t.total = std::max(t.total, out->place);
    t.pages = std::max(t.pages, t.page);
    t.highlightId = out->result.id;
    t.place = out->place;
    t.alreadyStored = !out->added;
    HttpResponse r = page(200, RenderTable(t));
    // The address holds the token: keep it out of caches.
    r.headers.emplace_back("Cache-Control", "no-store");
    r.logFields = event(out->added ? "stored" : "duplicate") + ",\"id\":" + std::to_string(out->result.id) +
                  ",\"place\":" + std::to_string(out->place);
    return r;
  });
}

void ResultsServer::Impl::health(const ReplyPtr& reply) {
  onDatabase(reply, false, false, std::nullopt, [this](const AddOutcome*) {
    store->ping();
    HttpResponse r = plain(200, "ok\n");
    r.logFields = event("health");
    return r;
  });
}

void ResultsServer::Impl::logAnswer(const HttpRequest* req, const std::string& peer, const HttpResponse& r,
                                    std::chrono::microseconds took) {
  metrics.answered(r.status);
  if (!options.accessLog) return;
  std::string line = "{\"time\":\"" + isoTime(now()) + "\",\"remote\":";
  jsonString(line, req ? clientOf(*req) : ClientAddress(peer, "", std::nullopt));
  // A request that could not be read is logged without any of its bytes.
  line += ",\"method\":";
  jsonString(line, req ? std::string_view(req->method).substr(0, 16) : std::string_view("-"));
  line += ",\"path\":";
  jsonString(line, req ? loggedPath(pathOf(req->target)) : std::string_view("-"));
  line += ",\"status\":" + std::to_string(r.status) + ",\"bytes\":" + std::to_string(r.headOnly ? 0 : r.body.size());
  const auto us = took.count();
  line += ",\"ms\":" + std::to_string(us / 1000) + "." + std::to_string(us % 1000 / 100);
  line += r.logFields;
  line += "}\n";
  std::lock_guard lock(logMutex);
  std::fwrite(line.data(), 1, line.size(), options.accessLog);
  std::fflush(options.accessLog);
}

ResultsServer::ResultsServer(ServerOptions options, std::unique_ptr<ResultStore> store)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(store))) {}

ResultsServer::~ResultsServer() {
  stop();
  impl_->front.reset();
  impl_->metricsFront.reset();
}

int ResultsServer::bind() {
  auto& i = *impl_;
  const int port = i.front->listen(i.options.host, i.options.port);
  if (port < 0) return -1;
  if (i.metricsFront) {
    i.metricsPort = i.metricsFront->listen(i.options.metricsHost, i.options.metricsPort);
    if (i.metricsPort < 0) return -1;
  }
  return port;
}

int ResultsServer::metricsPort() const { return impl_->metricsPort; }

void ResultsServer::run() {
  auto& i = *impl_;
  i.front->start();
  if (i.metricsFront) i.metricsFront->start();
  std::vector<std::thread> more;
  for (int n = 1; n < std::max(1, i.options.threads); ++n) more.emplace_back([&i] { i.io.run(); });
  i.io.run();
  for (auto& t : more) t.join();
}

void ResultsServer::stop() {
  auto& i = *impl_;
  std::call_once(i.stopped, [&i] {
    i.pool.stop();  // what was queued is answered first
    i.front->close();
    if (i.metricsFront) i.metricsFront->close();
    i.keepRunning.reset();
    // The last answers are on their way out; give them a moment before the loop ends.
    for (int n = 0; n < 50 && i.front->openConnections() > 0; ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    i.io.stop();
  });
}

ResultStore& ResultsServer::store() { return *impl_->store; }

void ResultsServer::handle(HttpRequest request, ReplyPtr reply) { impl_->handle(std::move(request), std::move(reply)); }

}  // namespace server
