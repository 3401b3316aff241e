// A saved game as the saved-games window reads it (the first line of the file), and the name
// a player types for it.
#include "core/files.h"
#include "core/line_list.h"
#include "core/save_record.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  for (const std::string_view line : {text, text.substr(0, text.find_first_of("\r\n"))}) {
    std::string error;
    const auto game = core::ParseSaveRecord(line, &error);
    if (!game) {
      FUZZ_REQUIRE(!error.empty());
      continue;
    }
    FUZZ_REQUIRE(game->cycle >= 1 && game->cycle <= 98);
    FUZZ_REQUIRE(game->help1Left >= 0 && game->help1Left <= 3);
    FUZZ_REQUIRE(game->questionNumber >= 0 && game->questionNumber < 2147483647);
    FUZZ_REQUIRE(game->answerShown[0] || game->answerShown[1] || game->answerShown[2]);
    // Writing the record again and reading it back changes nothing.
    const auto again = core::ParseSaveRecord(core::BuildSaveRecord(*game), nullptr);
    FUZZ_REQUIRE(again && *again == *game);
  }

  // Whatever is typed, the cleaned name is one plain entry of the svs folder.
  const std::string name = core::CleanSaveName(text);
  FUZZ_REQUIRE(core::IsPlainFileName(name));
  FUZZ_REQUIRE(name.find_first_of("?><|*:/\\\".") == std::string::npos);
  for (unsigned char c : name) FUZZ_REQUIRE(c >= 32 && c != 127);
  FUZZ_REQUIRE(core::CleanSaveName(name) == name);
  return 0;
}
