// Reading a request's line and headers with Beast's parser, within the front's limits. Kept
// apart from the connections so that the reading can be driven without a socket.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <string>

#include "server/http_front.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

// Beast's parser with the limits of one line and of the number of lines, keeping only what the
// server uses. The whole header is bounded by header_limit before any of it is parsed.
class RequestParser final : public http::basic_parser<true> {
 public:
  explicit RequestParser(const FrontLimits& l) : limits_(l) {
    header_limit(static_cast<std::uint32_t>(l.maxHeaderBytes));
  }
  std::string method, target, forwardedFor;
  bool lineTooLong = false;

 private:
  void on_request_impl(http::verb, beast::string_view m, beast::string_view t, int, beast::error_code& ec) override {
    if (m.size() + t.size() + 11 > limits_.maxLineBytes) {
      lineTooLong = true;
      ec = http::error::header_limit;
      return;
    }
    method.assign(m.data(), m.size());
    target.assign(t.data(), t.size());
  }
  void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
  void on_field_impl(http::field, beast::string_view name, beast::string_view value, beast::error_code& ec) override {
    if (++lines_ > limits_.maxHeaderLines || name.size() + value.size() + 4 > limits_.maxLineBytes) {
      ec = http::error::header_limit;
      return;
    }
    if (beast::iequals(name, "X-Forwarded-For")) {
      if (!forwardedFor.empty()) forwardedFor += ',';
      forwardedFor.append(value.data(), value.size());
      // The proxy appends the address it saw, so the last entry is the one believed: a bound
      // drops the oldest bytes, never the proxy's own. (Dropping the later headers once the
      // client's padding filled the bound left the client's claim last.)
      if (forwardedFor.size() > limits_.maxLineBytes)
        forwardedFor.erase(0, forwardedFor.size() - limits_.maxLineBytes);
    }
  }
  void on_header_impl(beast::error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
  std::size_t on_body_impl(beast::string_view b, beast::error_code&) override { return b.size(); }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view b, beast::error_code&) override { return b.size(); }
  void on_finish_impl(beast::error_code&) override {}

  const FrontLimits& limits_;
  std::size_t lines_ = 0;
};

// The parser's own complaints about the request's form, as opposed to a closed or slow connection.
inline bool isMalformed(const beast::error_code& ec) {
  return &ec.category() == &http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The status a request that could not be read is answered with; 0: none (the connection was
// closed, reset or too slow, and there is nobody to tell).
inline int ReadFailureStatus(const beast::error_code& ec, bool lineTooLong) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return lineTooLong ? 414 : 431;
  if (isMalformed(ec)) return 400;
  return 0;
}

// Room for one header at its limit and the next bytes a pipelining client has already sent.
inline constexpr std::size_t kBufferExtra = 4096;

}  // namespace server
