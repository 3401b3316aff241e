#include "server/client_address.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>

namespace server {
namespace {

// IPv4-mapped IPv6 addresses (::ffff:a.b.c.d) are their IPv4 address.
std::optional<boost::asio::ip::address> parseAddress(std::string_view s) {
  boost::system::error_code ec;
  auto a = boost::asio::ip::make_address(std::string(s), ec);
  if (ec) return std::nullopt;
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6());
  return a;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<AddressRange> AddressRange::Parse(const std::string& text) {
  const auto slash = text.find('/');
  const auto a = parseAddress(text.substr(0, slash));
  if (!a) return std::nullopt;
  AddressRange r;
  r.v6_ = a->is_v6();
  const int maxBits = r.v6_ ? 128 : 32;
  r.bits_ = maxBits;
  if (slash != std::string::npos) {
    const std::string b = text.substr(slash + 1);
    auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), r.bits_);
    if (b.empty() || ec != std::errc() || end != b.data() + b.size() || r.bits_ < 0 || r.bits_ > maxBits)
      return std::nullopt;
  }
  if (r.v6_) {
    const auto bytes = a->to_v6().to_bytes();
    std::copy(bytes.begin(), bytes.end(), r.bytes_.begin());
  } else {
    const auto bytes = a->to_v4().to_bytes();
    std::copy(bytes.begin(), bytes.end(), r.bytes_.begin());
  }
  return r;
}

bool AddressRange::contains(const std::string& address) const {
  const auto a = parseAddress(address);
  if (!a || a->is_v6() != v6_) return false;
  std::array<unsigned char, 16> b{};
  if (v6_) {
    const auto x = a->to_v6().to_bytes();
    std::copy(x.begin(), x.end(), b.begin());
  } else {
    const auto x = a->to_v4().to_bytes();
    std::copy(x.begin(), x.end(), b.begin());
  }
  for (int i = 0; i < bits_; ++i) {
    const int byte = i / 8, bit = 7 - i % 8;
    if (((b[byte] >> bit) & 1) != ((bytes_[byte] >> bit) & 1)) return false;
  }
  return true;
}

std::string AddressRange::text() const {
  boost::asio::ip::address a;
  if (v6_) {
    boost::asio::ip::address_v6::bytes_type b;
    std::copy(bytes_.begin(), bytes_.end(), b.begin());
    a = boost::asio::ip::address_v6(b);
  } else {
    boost::asio::ip::address_v4::bytes_type b;
    std::copy(bytes_.begin(), bytes_.begin() + 4, b.begin());
    a = boost::asio::ip::address_v4(b);
  }
  return a.to_string() + "/" + std::to_string(bits_);
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::optional<AddressRange>& trustedProxy) {
  const auto p = parseAddress(peer);
  const std::string self = p ? p->to_string() : peer;
  if (!trustedProxy || forwardedFor.empty() || !trustedProxy->contains(self)) return self;
  const auto comma = forwardedFor.rfind(',');
  const std::string_view last = trim(std::string_view(forwardedFor).substr(comma == std::string::npos ? 0 : comma + 1));
  const auto a = parseAddress(last);
  return a ? a->to_string() : self;  // a malformed claim names nobody: the proxy itself is kept
}

}  // namespace server
