// The 95 keys that can be bound, by Windows virtual-key code, and key.cfg.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

const std::vector<std::pair<int, std::string>>& KeyNames();  // code order
std::string KeyNameOf(int code);       // "" when unnamed
int KeyCodeOf(std::string_view name);  // 0 for "" or unknown

// answer 1, answer 2, answer 3, yes / continue, no
inline constexpr std::array<int, 5> kDefaultKeyCodes = {49, 50, 51, 84, 78};

struct KeyConfigLoad {
  bool exists = false;
  std::array<std::optional<int>, 5> codes;  // codes read before a fault keep their values
  std::string error;                        // empty, or the fault in Lithuanian
};
KeyConfigLoad LoadKeyConfig(const std::string& path);
void SaveKeyConfig(const std::string& path, const std::array<int, 5>& codes);  // 8 lines, CR LF; throws FileError

}  // namespace core
