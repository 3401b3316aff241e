#include "core/key_names.h"

#include <limits>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"

namespace core {

const std::vector<std::pair<int, std::string>>& KeyNames() {
  static const std::vector<std::pair<int, std::string>> names = [] {
    std::vector<std::pair<int, std::string>> v = {
        {8, "BackSpace"}, {13, "Enter"},     {16, "SHIFT"},       {17, "CTRL"},       {18, "ALT"},
        {19, "Pause"},    {20, "Caps Lock"}, {27, "esc"},         {32, "Space"},      {33, "Page Up"},
        {34, "Page Down"}, {35, "End"},      {36, "Home"},        {37, "LeftArrow"},  {38, "UpArrow"},
        {39, "RightArrow"}, {40, "DownArrow"}, {45, "Insert"},    {46, "Delete"},
    };
    for (int c = 48; c <= 57; ++c) v.push_back({c, std::string(1, static_cast<char>(c))});
    for (int c = 65; c <= 90; ++c) v.push_back({c, std::string(1, static_cast<char>(c))});
    for (int c = 96; c <= 105; ++c) v.push_back({c, "mini: " + std::to_string(c - 96)});
    v.insert(v.end(), {{106, "mini: *"}, {107, "mini: +"}, {109, "mini: -"}, {110, "mini: ."}, {111, "mini: /"}});
    for (int c = 112; c <= 123; ++c) v.push_back({c, "F" + std::to_string(c - 111)});
    v.insert(v.end(), {{144, "Num Lock"}, {145, "Scroll Lock"}, {186, ";"}, {187, "="}, {188, ","}, {189, "-"},
                       {190, "."}, {191, "/"}, {192, "`"}, {219, "["}, {220, "\\"}, {221, "]"}, {222, "'"}});
    return v;
  }();
  return names;
}

std::string KeyNameOf(int code) {
  for (const auto& [c, name] : KeyNames())
    if (c == code) return name;
  return {};
}

int KeyCodeOf(std::string_view name) {
  if (name.empty()) return 0;
  for (const auto& [c, n] : KeyNames())
    if (n == name) return c;
  return 0;
}

namespace {

// A whole line as a decimal integer: optional sign, digits, nothing else, within int.
std::optional<int> parseInt(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > std::int64_t(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

constexpr const char* kHeader[3] = {
    "# Faila \"key.cfg\" sugeneravo ProtoVartija",
    "# Prasome zemiau esanciose eilutese nieko nekeisti.",
    "# Ivykdzius pakeitimus, zaidimas gali neveikti",
};

}  // namespace

KeyConfigLoad LoadKeyConfig(const std::string& path) {
  KeyConfigLoad r;
  if (!fileExists(path)) return r;
  r.exists = true;
  LineList lines;
  try {
    lines.loadFromFile(path, 8, 64);  // three comment lines and five codes: no more is read
  } catch (const FileError& e) {
    r.error = e.what();
    return r;
  }
  for (int k = 0; k < 5; ++k) {
    int lineNo = 4 + k;
    if (lineNo > lines.count()) {
      r.error = cp("Klavišų faile ") + pathForMessage(path) + cp(" trūksta eilučių: rasta ") +
                std::to_string(lines.count()) + cp(", reikia 8.");
      return r;
    }
    auto code = parseInt(lines.get(lineNo - 1));
    if (!code) {
      r.error = cp("Klavišų faile ") + pathForMessage(path) + ", " + std::to_string(lineNo) +
                cp(" eilutėje turi būti sveikasis skaičius.");
      return r;
    }
    r.codes[static_cast<std::size_t>(k)] = *code;
  }
  return r;
}

void SaveKeyConfig(const std::string& path, const std::array<int, 5>& codes) {
  LineList lines;
  for (const char* h : kHeader) lines.append(h);
  for (int c : codes) lines.append(std::to_string(c));
  lines.saveToFile(path);
}

}  // namespace core
