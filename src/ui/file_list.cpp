// FileListBox: the plain files of a folder that match a mask, sorted without regard to case;
// hidden files are left out.
#include <algorithm>

#include "core/cp1257.h"
#include "platform/platform.h"
#include "ui/text_renderer.h"
#include "ui/ui.h"

namespace ui {
namespace {

bool globMatch(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (std::size_t k = n; k <= name.size(); ++k) {
        if (globMatch(pattern, p, name, k)) return true;
      }
      return false;
    }
    if (n >= name.size()) return false;
    if (pattern[p] != '?' && !detail::equalNoCase(pattern[p], name[n])) return false;
    ++p;
    ++n;
  }
  return n == name.size();
}

// One mask: "*." is the names without an extension, "*.*" and "*" are every name; otherwise
// '*' and '?' wildcards, letters compared without case.
bool maskMatches(const std::string& mask, const std::string& name) {
  if (mask == "*.") return name.find('.') == std::string::npos;
  if (mask == "*.*" || mask == "*") return true;
  return globMatch(mask, 0, name, 0);
}

bool anyMaskMatches(const std::string& masks, const std::string& name) {
  std::size_t start = 0;
  bool any = false;
  while (start <= masks.size()) {
    std::size_t end = masks.find(';', start);
    if (end == std::string::npos) end = masks.size();
    std::string m = masks.substr(start, end - start);
    m.erase(0, m.find_first_not_of(' '));
    while (!m.empty() && m.back() == ' ') m.pop_back();
    if (!m.empty()) {
      any = true;
      if (maskMatches(m, name)) return true;
    }
    start = end + 1;
  }
  return !any;  // an empty mask lists everything
}

}  // namespace

void FileListBox::update() {
  items.clear();
  native_.clear();
  itemIndex = -1;
  topIndex = 0;
  if (directory.empty()) return;
  std::vector<std::pair<std::string, std::string>> found;  // shown, native
  for (const platform::FolderEntry& entry : platform::listFolder(directory)) {
    if (!entry.isFile) continue;
    std::string native = entry.name;
    if (native.empty() || native[0] == '.') continue;  // hidden files and our own temporaries
    // The list shows code page 1257 text. A name that is not UTF-8 came from a system that
    // spells names in code page 1257 itself, where every byte is a character.
    std::string name = core::fromUtf8(native).value_or(native);
    if (name.find('\0') != std::string::npos) continue;
    if (anyMaskMatches(mask, name)) found.emplace_back(std::move(name), std::move(native));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return detail::lessNoCase(a.first, b.first); });
  for (auto& [name, native] : found) {
    items.push_back(std::move(name));
    native_.push_back(std::move(native));
  }
}

std::string FileListBox::fileName() const {
  if (itemIndex < 0 || itemIndex >= static_cast<int>(items.size())) return {};
  const auto i = static_cast<std::size_t>(itemIndex);
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The name as it stands on disk, unless the list was changed since it was read.
  const bool read = native_.size() == items.size() && core::fromUtf8(native_[i]).value_or(native_[i]) == items[i];
  return dir + "/" + (read ? native_[i] : core::toUtf8(items[i]));
}

}  // namespace ui
