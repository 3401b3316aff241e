// Table pages as rendered, kept while the table stays at the version they were read at
// (ResultStore::version); a change of version drops them all.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class PageCache {
 public:
  static constexpr std::size_t kMaxPages = 64;

  std::shared_ptr<const std::string> find(std::int64_t page, std::uint64_t version) {
    std::lock_guard lock(mutex_);
    if (version != version_) return nullptr;
    auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second;
  }
  // version: as it stood before the page was read, so a page read across a change is never kept.
  void put(std::int64_t page, std::uint64_t version, std::string html) {
    std::lock_guard lock(mutex_);
    if (version != version_) {
      if (version < version_) return;
      pages_.clear();
      version_ = version;
    }
    if (pages_.size() >= kMaxPages) pages_.clear();
    pages_[page] = std::make_shared<const std::string>(std::move(html));
  }

 private:
  std::mutex mutex_;
  std::uint64_t version_ = 0;
  std::unordered_map<std::int64_t, std::shared_ptr<const std::string>> pages_;
};

}  // namespace server
