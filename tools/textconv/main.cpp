// textconv: turns a UTF-8 text file of the sources into a game file in code page 1257 with
// CR LF line ends, as the game reads and writes them. Refuses a character the code page cannot
// hold instead of writing a damaged file.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"

namespace {

// 1-based column in characters of a byte offset within a UTF-8 line.
std::size_t columnOf(std::string_view line, std::size_t offset) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: textconv <in.utf8> <out>\n");
    return 2;
  }
  const std::string in = argv[1];
  const std::string out = argv[2];
  try {
    std::string text = core::readWholeFile(in);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    core::LineList lines;
    lines.setText(text);
    core::LineList converted;
    for (int i = 0; i < lines.count(); ++i) {
      const std::string line = lines.get(i);
      std::size_t bad = 0;
      auto cp = core::fromUtf8(line, &bad);
      if (!cp) {
        std::fprintf(stderr,
                     "textconv: %s:%d:%zu: invalid UTF-8 or a character that code page 1257 cannot hold\n",
                     in.c_str(), i + 1, columnOf(line, bad));
        return 1;
      }
      converted.append(*cp);
    }
    core::writeFileAtomic(out, converted.text());
  } catch (const core::FileError& e) {
    std::fprintf(stderr, "textconv: %s\n", core::toUtf8(e.what()).c_str());
    return 1;
  }
  return 0;
}
