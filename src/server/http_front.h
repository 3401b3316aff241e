// The network side of the results server: HTTP/1.1 connections on an event loop (Boost.Asio,
// parsed by Boost.Beast), never a thread per connection. Every connection has deadlines, every
// request header has limits, and the number of connections is capped in all and per address, so
// slow, silent or flooding clients cost a little memory and nobody else's answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace server {

struct HttpRequest {
  std::string method;
  std::string target;        // as sent: path and query
  std::string peer;          // the socket's remote address
  std::string forwardedFor;  // X-Forwarded-For, every occurrence joined by ","; its last maxLineBytes
  bool hasBody = false;      // a body follows; it is never read, the connection closes
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;
  bool headOnly = false;  // HEAD: the headers of the page, without the page
  std::string logFields;  // more JSON members for the access log line, each starting with ","
};

// Answers one request, once, from any thread; later answers are ignored (false).
class Reply {
 public:
  virtual ~Reply() = default;
  virtual bool send(HttpResponse r) = 0;
};
using ReplyPtr = std::shared_ptr<Reply>;

struct FrontLimits {
  std::chrono::milliseconds headerDeadline{10'000};  // the request line and headers
  std::chrono::milliseconds idleDeadline{5'000};     // a keep-alive connection waiting for a request
  std::chrono::milliseconds writeDeadline{10'000};   // an answer the client does not take
  std::size_t maxLineBytes = 8 * 1024;
  std::size_t maxHeaderLines = 64;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxConnections = 10'000;
  std::size_t maxPerAddress = 64;
  // Addresses not held to maxPerAddress (the trusted proxy, whose clients are many).
  std::function<bool(const std::string&)> unlimitedPeer;
};

struct FrontHooks {
  std::function<void(HttpRequest, ReplyPtr)> handle;
  // A request that could not be read at all (431, 414, 400): the page to answer with.
  std::function<HttpResponse(int status)> errorPage;
  // After each answer; request is nullptr for one that could not be read.
  std::function<void(const HttpRequest* request, const std::string& peer, const HttpResponse&,
                     std::chrono::microseconds took)>
      answered;
  std::function<void(int delta)> connections;  // opened (+1) and closed (-1)
};

class HttpFront {
 public:
  HttpFront(boost::asio::io_context& io, FrontLimits limits, FrontHooks hooks);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;
  // Binds and listens; returns the port, or -1 when the address cannot be bound.
  int listen(const std::string& host, int port);
  void start();  // begins accepting (on the event loop)
  void close();  // stops accepting and closes every connection
  std::size_t openConnections() const;

  struct Impl;  // shared with the connections, which may outlive a call

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace server
