// The commands of the bank tool, callable from tests with their output captured.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace klausimynas {

// Exit codes: 0 done, 1 refused (faults in the input; nothing was written), 2 wrong usage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// args without the program name, e.g. {"encode", "data/questions", "build/game"}.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string HelpText();

// Writes every (path, text) or none of them: a file that cannot be written (a full disk, a
// missing folder) leaves every file as it was and no temporary behind. Failures go to `err`.
bool WriteAllOrNone(const std::vector<std::pair<std::string, std::string>>& files, std::ostream& err);

}  // namespace klausimynas
