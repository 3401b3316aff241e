// Whose request it is: the --trusted-proxy range as an operator writes it, and X-Forwarded-For
// as any client may send it. Only a peer inside the trusted range may name another address, the
// address named is always a well-formed one, and a range reads back as itself.
//
// Input: the range, the peer and the header, separated by NUL bytes.
#include <boost/asio/ip/address.hpp>

#include "server/client_address.h"
#include "support.h"

namespace {

std::string_view field(std::string_view& input) {
  const auto nul = input.find('\0');
  const std::string_view f = input.substr(0, nul);
  input = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  return f;
}

bool wellFormed(const std::string& address) {
  boost::system::error_code ec;
  const auto a = boost::asio::ip::make_address(address, ec);
  return !ec && a.to_string() == address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const std::string rangeText(field(input));
  const std::string peer(field(input));
  const std::string forwarded(input);

  const auto range = server::AddressRange::Parse(rangeText);
  if (range) {
    const auto again = server::AddressRange::Parse(range->text());
    FUZZ_REQUIRE(again && again->text() == range->text());
    // The range holds its own first address.
    const std::string text = range->text();
    FUZZ_REQUIRE(range->contains(text.substr(0, text.find('/'))));
  }

  const std::string alone = server::ClientAddress(peer, forwarded, std::nullopt);
  // Without a trusted proxy the header is never believed.
  FUZZ_REQUIRE(alone == server::ClientAddress(peer, "", std::nullopt));
  FUZZ_REQUIRE(alone == peer || wellFormed(alone));

  const std::string client = server::ClientAddress(peer, forwarded, range);
  if (client != alone) {
    FUZZ_REQUIRE(range && range->contains(peer));
    FUZZ_REQUIRE(wellFormed(client));
  }
  return 0;
}
