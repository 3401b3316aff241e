// Which address a request came from. Behind a reverse proxy the socket's peer is the proxy;
// its X-Forwarded-For names the client, but only a proxy of ours may say so: from anyone else
// the header is a client's claim and ignored.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace server {

class AddressRange {
 public:
  // "ADDRESS/BITS" (or a bare address: all its bits), IPv4 or IPv6; nullopt when malformed.
  static std::optional<AddressRange> Parse(const std::string& text);
  bool contains(const std::string& address) const;
  std::string text() const;

 private:
  std::array<unsigned char, 16> bytes_{};
  bool v6_ = false;
  int bits_ = 0;
};

// The client's address: the last X-Forwarded-For entry when the peer is the trusted proxy (the
// proxy appends the address it saw), else the peer.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::optional<AddressRange>& trustedProxy);

}  // namespace server
