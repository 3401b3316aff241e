// The result token: any text handed to the decoder, and the round trip of every entry line the
// game can build (four digits and a typed name).
#include "core/token.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  if (const auto line = core::DecodeInternetToken(input)) FUZZ_REQUIRE(line->size() < input.size());

  std::string entry;
  for (int i = 0; i < 4; ++i) entry += static_cast<char>('0' + fuzz::takeByte(input) % 10);
  entry += input;
  const std::string token = core::InternetToken(entry);
  const auto back = core::DecodeInternetToken(token);
  FUZZ_REQUIRE(back && *back == entry);

  // The address carries the token with nothing the browser could read as part of the query.
  const std::string address = core::ResultPageAddress("https://example.lt/", token);
  const std::string query = address.substr(address.find("?pl=") + 4);
  FUZZ_REQUIRE(query.size() >= 4 && query.substr(query.size() - 4) == "&n=3");
  for (char c : query.substr(0, query.size() - 4)) {
    const auto u = static_cast<unsigned char>(c);
    FUZZ_REQUIRE((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || c == '%');
  }
  return 0;
}
