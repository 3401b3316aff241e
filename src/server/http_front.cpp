#include "server/http_front.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "server/request_parser.h"

namespace server {
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kFirstRead = 512;

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

std::string serialize(const HttpResponse& r) {
  std::string out;
  out.reserve(200 + r.body.size());
  out += "HTTP/1.1 " + std::to_string(r.status) + " " + reasonOf(r.status) + "\r\nContent-Type: " + r.contentType +
         "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
  if (r.close) out += "Connection: close\r\n";
  out += "\r\n";
  if (!r.headOnly) out += r.body;
  return out;
}

}  // namespace

class Session;

struct HttpFront::Impl : std::enable_shared_from_this<HttpFront::Impl> {
  Impl(net::io_context& context, FrontLimits l, FrontHooks h)
      : io(context), acceptor(context), limits(std::move(l)), hooks(std::move(h)) {}
  void accept();
  bool admit(const std::string& peer);
  void release(const std::string& peer, Session* s);

  net::io_context& io;
  tcp::acceptor acceptor;
  FrontLimits limits;
  FrontHooks hooks;
  std::mutex mutex;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::unordered_set<Session*> sessions;  // to close them all; each removes itself
  std::atomic<std::size_t> open{0};
  bool closed = false;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket s, std::shared_ptr<HttpFront::Impl> f, std::string peer)
      : stream_(std::move(s)), front_(std::move(f)), peer_(std::move(peer)),
        buffer_(front_->limits.maxHeaderBytes + kBufferExtra) {}
  ~Session() { front_->release(peer_, this); }

  void start() {
    stream_.expires_after(front_->limits.headerDeadline);
    waitForBytes(false);
  }
  void close() {
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->stream_.close(); });
  }
  void answer(HttpResponse r);

 private:
  const FrontLimits& limits() const { return front_->limits; }

  // Waits for the first bytes of a request; an idle keep-alive connection gets the shorter
  // deadline, and the header deadline runs from its first byte.
  void waitForBytes(bool idle) {
    stream_.async_read_some(buffer_.prepare(kFirstRead), [self = shared_from_this(), idle](beast::error_code ec, std::size_t n) {
      if (ec) return;
      self->buffer_.commit(n);
      if (idle) self->stream_.expires_after(self->limits().headerDeadline);
      self->readHeader();
    });
  }

  void readHeader() {
    parser_.emplace(limits());
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec);

  void next() {
    if (buffer_.size() > 0) {  // a pipelined request is waiting already
      stream_.expires_after(limits().headerDeadline);
      return readHeader();
    }
    buffer_.shrink_to_fit();  // an idle connection keeps no buffer
    stream_.expires_after(limits().idleDeadline);
    waitForBytes(true);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<HttpFront::Impl> front_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<HttpRequest> request_;
  std::chrono::steady_clock::time_point started_;
  bool keepAlive_ = true;
  std::string out_;
};

namespace {

class SessionReply final : public Reply {
 public:
  explicit SessionReply(std::shared_ptr<Session> s) : session_(std::move(s)) {}
  ~SessionReply() override {
    HttpResponse r;
    r.status = 500;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Vidinė serverio klaida.\n";
    r.close = true;
    send(std::move(r));
  }
  bool send(HttpResponse r) override {
    if (sent_.exchange(true)) return false;
    std::shared_ptr<Session> s = std::move(session_);
    s->answer(std::move(r));
    return true;
  }

 private:
  std::atomic<bool> sent_{false};
  std::shared_ptr<Session> session_;
};

}  // namespace

void Session::onHeader(beast::error_code ec) {
  started_ = std::chrono::steady_clock::now();
  if (ec) {
    const int status = ReadFailureStatus(ec, parser_->lineTooLong);
    if (status == 0) return;
    HttpResponse r = front_->hooks.errorPage(status);
    r.close = true;
    request_.reset();
    return answer(std::move(r));
  }
  HttpRequest req;
  req.method = std::move(parser_->method);
  req.target = std::move(parser_->target);
  req.peer = peer_;
  req.forwardedFor = std::move(parser_->forwardedFor);
  req.hasBody = !parser_->is_done();
  keepAlive_ = parser_->keep_alive() && !req.hasBody;
  request_ = req;
  stream_.expires_never();  // the database work has its own deadline
  front_->hooks.handle(std::move(req), std::make_shared<SessionReply>(shared_from_this()));
}

void Session::answer(HttpResponse r) {
  net::dispatch(stream_.get_executor(), [self = shared_from_this(), r = std::move(r)]() mutable {
    if (!self->keepAlive_) r.close = true;
    self->out_ = serialize(r);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - self->started_);
    if (self->front_->hooks.answered)
      self->front_->hooks.answered(self->request_ ? &*self->request_ : nullptr, self->peer_, r, took);
    self->stream_.expires_after(self->limits().writeDeadline);
    net::async_write(self->stream_, net::buffer(self->out_), [self, close = r.close](beast::error_code ec, std::size_t) {
      self->out_.clear();
      self->out_.shrink_to_fit();
      if (ec) return;
      if (close) {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->next();
    });
  });
}

bool HttpFront::Impl::admit(const std::string& peer) {
  std::lock_guard lock(mutex);
  if (closed || open >= limits.maxConnections) return false;
  const bool unlimited = limits.unlimitedPeer && limits.unlimitedPeer(peer);
  auto& n = perAddress[peer];
  if (!unlimited && n >= limits.maxPerAddress) {
    if (n == 0) perAddress.erase(peer);
    return false;
  }
  ++n;
  ++open;
  return true;
}

void HttpFront::Impl::release(const std::string& peer, Session* s) {
  {
    std::lock_guard lock(mutex);
    sessions.erase(s);
    auto it = perAddress.find(peer);
    if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    --open;
  }
  if (hooks.connections) hooks.connections(-1);
}

void HttpFront::Impl::accept() {
  acceptor.async_accept(net::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
    if (ec) {  // out of descriptors, most likely: try again in a moment instead of spinning
      auto t = std::make_shared<net::steady_timer>(self->io, std::chrono::milliseconds(50));
      t->async_wait([self, t](beast::error_code) { self->accept(); });
      return;
    }
    beast::error_code e;
    const auto remote = socket.remote_endpoint(e);
    std::string peer = e ? std::string("?") : remote.address().to_string();
    if (self->admit(peer)) {
      socket.set_option(tcp::no_delay(true), e);
      auto s = std::make_shared<Session>(std::move(socket), self, std::move(peer));
      {
        std::lock_guard lock(self->mutex);
        self->sessions.insert(s.get());
      }
      if (self->hooks.connections) self->hooks.connections(+1);
      s->start();
    }
    self->accept();
  });
}

HttpFront::HttpFront(net::io_context& io, FrontLimits limits, FrontHooks hooks)
    : impl_(std::make_shared<Impl>(io, std::move(limits), std::move(hooks))) {}

HttpFront::~HttpFront() { close(); }

int HttpFront::listen(const std::string& host, int port) {
  beast::error_code ec;
  tcp::resolver resolver(impl_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) return -1;
  const tcp::endpoint ep = found.begin()->endpoint();
  auto& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  // Not SO_REUSEPORT: a second server started on a busy address must fail, not silently share
  // the port with a server of another database.
  if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    a.close(ec);
    return -1;
  }
  return a.local_endpoint().port();
}

void HttpFront::start() {
  net::post(impl_->io, [impl = impl_] { impl->accept(); });
}

void HttpFront::close() {
  auto impl = impl_;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(impl->mutex);
    impl->closed = true;
    for (Session* s : impl->sessions)  // one being destroyed right now closes itself
      if (auto alive = s->weak_from_this().lock()) open.push_back(std::move(alive));
  }
  net::post(impl->io, [impl] {
    beast::error_code ec;
    impl->acceptor.close(ec);
  });
  for (auto& s : open) s->close();
}

std::size_t HttpFront::openConnections() const { return impl_->open; }

}  // namespace server
