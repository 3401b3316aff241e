#include "server/result_request.h"

#include <charconv>

#include "core/cp1257.h"
#include "core/packed_score.h"
#include "core/points.h"
#include "core/token.h"

namespace server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A name byte the page can show: a defined, printable character of code page 1257.
bool printableName(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  const char32_t u = core::unicodeOf(c);
  return u != U'\uFFFD' && !(u >= 0x80 && u < 0xA0);
}

constexpr std::string_view kNameKey = "vardas";  // the search form's field

}  // namespace

std::variant<std::vector<std::pair<std::string, std::string>>, BadRequest> ParseQuery(std::string_view raw) {
  if (raw.size() > kMaxQueryBytes) return BadRequest{"Per ilga užklausa."};
  std::vector<std::pair<std::string, std::string>> out;
  while (!raw.empty()) {
    const auto amp = raw.find('&');
    std::string_view part = raw.substr(0, amp);
    raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    std::string key = percentDecode(part.substr(0, eq));
    std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
    std::string value;
    if (key == kNameKey) {
      // The search form's field is form-encoded: a '+' is a space and "%2B" a plus, so the '+'
      // turns into a space before the escapes are decoded (a stored name may hold a '+').
      std::string spaced(rawValue);
      for (char& c : spaced)
        if (c == '+') c = ' ';
      value = percentDecode(spaced);
    } else {
      value = percentDecode(rawValue);
    }
    for (const auto& [k, v] : out)
      if (k == key) return BadRequest{"Užklausoje parametras „" + core::toUtf8(key.substr(0, 16)) + "“ kartojasi."};
    out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

std::variant<TableRequest, BadRequest> ReadTableRequest(std::string_view rawQuery) {
  auto parsed = ParseQuery(rawQuery);
  if (auto* bad = std::get_if<BadRequest>(&parsed)) return *bad;
  TableRequest req;
  bool haveN = false, haveP = false;
  for (const auto& [key, value] : std::get<0>(parsed)) {
    if (key == "pl") {
      if (value.empty()) return BadRequest{"Tuščias rezultato kodas."};
      if (value.size() > kMaxTokenBytes) return BadRequest{"Per ilgas rezultato kodas."};
      req.pl = value;
    } else if (key == "n") {
      // The game always sends n=3 with a result; nothing else has ever been written there.
      if (value != "3") return BadRequest{"Neteisinga užklausos parametro „n“ reikšmė."};
      haveN = true;
    } else if (key == kNameKey) {
      if (value.size() > kMaxNameBytes * 4) return BadRequest{"Per ilgas ieškomas vardas."};
      req.name = value;
    } else if (key == "p") {
      std::int64_t page = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), page);
      if (ec != std::errc() || end != value.data() + value.size() || page < 1 || page > 100'000'000)
        return BadRequest{"Neteisingas puslapio numeris."};
      req.page = page;
      haveP = true;
    }
    // Other keys (a browser's or a link shortener's) are left alone.
  }
  if (haveN && !req.pl) return BadRequest{"Užklausoje nėra rezultato kodo."};
  if (haveP && req.pl) return BadRequest{"Rezultatas ir puslapio numeris kartu neprašomi."};
  if (req.name && (req.pl || haveP)) return BadRequest{"Paieška pagal vardą su kitais parametrais neprašoma."};
  return req;
}

std::variant<DecodedResult, BadRequest> DecodeResultToken(std::string_view token) {
  if (token.empty()) return BadRequest{"Tuščias rezultato kodas."};
  if (token.size() > kMaxTokenBytes) return BadRequest{"Per ilgas rezultato kodas."};
  auto line = core::DecodeInternetToken(token);
  if (!line) return BadRequest{"Rezultato kodas sugadintas: nesutampa jo kontrolinė suma."};
  auto packed = core::UnpackScore(std::string_view(*line).substr(0, 4));
  if (line->size() < 4 || !packed || packed->cycle > core::kMaxCycles ||
      !core::IsReachableRoundPoints(packed->roundPoints) || packed->total <= 0)
    return BadRequest{"Tokio rezultato žaidime būti negali."};
  // One result has one form: "0107" (a leading zero) would be 654321 again beside "0166".
  if (core::PackScore(packed->cycle, packed->roundPoints) != std::string_view(*line).substr(0, 4))
    return BadRequest{"Rezultato kodas ne tokio pavidalo, kokį siunčia žaidimas."};
  if (packed->total <= kHighestUncomparedScore)
    return BadRequest{"Rezultatai, turintys " + std::to_string(kHighestUncomparedScore) +
                      " ar mažiau taškų, internete nelyginami."};
  const std::string name = line->substr(4);
  if (name.size() > kMaxNameBytes) return BadRequest{"Per ilgas žaidėjo vardas."};
  for (char c : name)
    if (!printableName(static_cast<unsigned char>(c)))
      return BadRequest{"Žaidėjo varde yra ženklų, kurių nėra lietuviškoje (Windows-1257) koduotėje."};
  DecodedResult r;
  r.entryLine = *line;
  r.cycle = packed->cycle;
  r.roundPoints = packed->roundPoints;
  r.score = packed->total;
  r.nameUtf8 = core::toUtf8(name);
  r.entryUtf8 = core::toUtf8(*line);
  return r;
}

std::string HtmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace server
