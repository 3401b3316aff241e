#include "server/page.h"

#include <cmath>
#include <ctime>

#include "core/skin_colours.h"
#include "server/result_request.h"

#ifndef PV_GAME_SITE
#define PV_GAME_SITE "https://protovartija.lt"
#endif

namespace server {
namespace {

constexpr std::uint32_t kWhite = 0xffffff;
constexpr std::uint32_t kGreyText = 0x9194a7;  // the menu's text colour
constexpr double kLeastContrast = 4.6;         // 4.5 with a margin for rounding

std::string css(std::uint32_t rgb) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (int shift = 20; shift >= 0; shift -= 4) s += kHex[(rgb >> shift) & 15];
  return s;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// The preferred colour where it is readable on bg, else the least change towards white (or
// black) that is: a skin with other colours keeps readable text too.
std::uint32_t readableOn(std::uint32_t preferred, std::uint32_t bg) {
  for (std::uint32_t towards : {kWhite, 0x000000u})
    for (int step = 0; step <= 20; ++step) {
      const std::uint32_t c = mix(preferred, towards, step / 20.0);
      if (ContrastRatio(c, bg) >= kLeastContrast) return c;
    }
  return ContrastRatio(kWhite, bg) > ContrastRatio(0, bg) ? kWhite : 0;
}

struct Palette {
  std::uint32_t table, button, field, text, onButton, onTable, onField;
};

// The default skin's colours, as the game's windows show them: the table colour for bodies, the
// button colour for buttons and the title strip, the field colour for highlights.
Palette palette() {
  const core::SkinColours skin;
  Palette p{skin.table(), skin.button(), skin.field(), 0, 0, 0, 0};
  p.text = readableOn(kGreyText, p.table);
  p.onButton = readableOn(kWhite, p.button);
  p.onTable = readableOn(kWhite, p.table);
  p.onField = readableOn(kWhite, p.field);
  return p;
}

std::string styleSheet() {
  const Palette p = palette();
  const std::string table = css(p.table), button = css(p.button), field = css(p.field);
  const std::string onButton = css(p.onButton), onTable = css(p.onTable), onField = css(p.onField);
  return "body{margin:0;background:" + table + ";color:" + css(p.text) +
         ";font:15px/1.4 Tahoma,\"DejaVu Sans\",Verdana,sans-serif}"
         "main{max-width:640px;margin:0 auto;padding:0 8px 16px}"
         "h1{margin:0 -8px 12px;padding:2px 8px;background:" + button + ";color:" + onButton +
         ";font-size:15px;font-weight:bold}"
         "p{margin:8px 0}"
         ".note{background:" + button + ";color:" + onButton + ";padding:8px;border:1px solid " + field + "}"
         "table{width:100%;border-collapse:collapse}"
         "th{color:" + onTable + ";text-align:left;border-bottom:1px solid " + field + ";padding:4px}"
         "td{padding:3px 4px;border-bottom:1px solid " + button + ";overflow-wrap:anywhere}"
         "td.n,th.n{text-align:right;white-space:nowrap}"
         "tr.you td{background:" + field + ";color:" + onField + ";font-weight:bold}"
         "tr.you td a{color:" + onField + "}"
         "tr.you{scroll-margin:40vh 0}tr.you:focus{outline:2px solid " + onField + "}"
         "nav{margin:12px 0;display:flex;gap:8px;flex-wrap:wrap}"
         "a{color:" + onTable + "}"
         "nav a,nav span{background:" + button + ";color:" + onButton + ";padding:4px 12px;text-decoration:none}"
         "form{margin:12px 0;display:flex;gap:8px;flex-wrap:wrap;align-items:center}"
         "input,button{font:inherit;background:" + field + ";color:" + onField + ";border:1px solid " + onTable +
         ";padding:3px 8px}"
         "footer{margin-top:16px;font-size:13px;color:" + css(p.text) + "}";
}

std::string head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"lt\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + HtmlEscape(title) + "</title><style>" + styleSheet() + "</style></head><body><main>";
}

std::string foot() {
  return std::string("<footer><a href=\"") + HtmlEscape(PV_GAME_SITE) +
         "\">ProtoVartija</a> · geriausi rezultatai internete</footer></main></body></html>\n";
}

constexpr const char* kSearchForm =
    "<form action=\"/top.php\" method=\"get\" role=\"search\"><label for=\"vardas\">Ieškoti vardo:</label>"
    "<input id=\"vardas\" name=\"vardas\" maxlength=\"25\" required><button type=\"submit\">Ieškoti</button></form>";

std::string dateOf(std::int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::string row(std::int64_t place, const StoredResult& r, bool you, bool placeLink) {
  // The player's own row takes the focus on load (no script needed), which scrolls it into view.
  std::string h = you ? "<tr class=\"you\" id=\"jusu\" tabindex=\"-1\" autofocus>" : "<tr>";
  std::string placeText = GroupedNumber(place) + ".";
  if (placeLink)
    placeText = "<a href=\"/top.php?p=" + std::to_string((place - 1) / kRowsPerPage + 1) + "\">" + placeText + "</a>";
  h += "<td class=\"n\">" + placeText + "</td><td>" + HtmlEscape(r.nameUtf8) + "</td><td class=\"n\">" +
       GroupedNumber(r.score) + "</td><td class=\"n\">" + dateOf(r.atMs) + "</td></tr>";
  return h;
}

constexpr const char* kTableHead =
    "<table><thead><tr><th class=\"n\">Vieta</th><th>Vardas</th><th class=\"n\">Taškai</th>"
    "<th class=\"n\">Data</th></tr></thead><tbody>";

}  // namespace

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
  auto luminance = [](std::uint32_t rgb) {
    double l = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
      l += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> PageTextPairs() {
  const Palette p = palette();
  return {{p.text, p.table}, {p.onButton, p.button}, {p.onTable, p.table}, {p.onField, p.field}};
}

std::string GroupedNumber(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u00a0";
    out += digits[i];
  }
  return out;
}

std::string RenderTable(const TablePage& t) {
  std::string h = head("Geriausi rezultatai internete");
  h += "<h1>[?] Geriausi rezultatai internete</h1>";
  if (t.place) {
    h += "<p class=\"note\" id=\"vieta\">";
    h += t.alreadyStored ? "Šis rezultatas jau buvo įrašytas. Jo vieta lentelėje: "
                         : "Jūsų rezultatas įrašytas. Jūsų vieta lentelėje: ";
    h += "<strong>" + GroupedNumber(*t.place) + "</strong> iš " + GroupedNumber(t.total) + ".</p>";
  }
  if (t.rows.empty()) {
    h += "<p>Lentelėje dar nėra rezultatų.</p>";
  } else {
    h += kTableHead;
    std::int64_t place = t.firstPlace;
    for (const auto& r : t.rows) h += row(place++, r, t.highlightId && *t.highlightId == r.id, false);
    h += "</tbody></table>";
  }
  if (t.pages > 1) {
    h += "<nav>";
    if (t.page > 1) h += "<a href=\"/top.php?p=" + std::to_string(t.page - 1) + "\">« Ankstesnis</a>";
    h += "<span>" + std::to_string(t.page) + " / " + std::to_string(t.pages) + "</span>";
    if (t.page < t.pages) h += "<a href=\"/top.php?p=" + std::to_string(t.page + 1) + "\">Kitas »</a>";
    h += "</nav>";
  }
  if (t.place) h += "<p><a href=\"/top.php\">Visa lentelė nuo pradžios</a></p>";
  h += kSearchForm;
  h += foot();
  return h;
}

std::string RenderSearch(const std::string& nameUtf8, const std::vector<PlacedResult>& found) {
  std::string h = head("Paieška: " + nameUtf8);
  h += "<h1>[?] Vardo „" + HtmlEscape(nameUtf8) + "“ rezultatai</h1>";
  if (found.empty()) {
    h += "<p class=\"note\">Vardu „" + HtmlEscape(nameUtf8) + "“ įrašytų rezultatų nėra.</p>";
  } else {
    h += kTableHead;
    for (const auto& f : found) h += row(f.place, f.result, false, true);
    h += "</tbody></table>";
  }
  h += kSearchForm;
  h += "<p><a href=\"/top.php\">Geriausi rezultatai internete</a></p>";
  h += foot();
  return h;
}

std::string RenderMessage(const std::string& heading, const std::string& message) {
  std::string h = head(heading);
  h += "<h1>[?] " + HtmlEscape(heading) + "</h1><p class=\"note\">" + HtmlEscape(message) +
       "</p><p><a href=\"/top.php\">Geriausi rezultatai internete</a></p>";
  h += foot();
  return h;
}

}  // namespace server
