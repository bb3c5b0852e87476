#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace pl {

// A named template that Engine::Instantiate copies ("cars" holds these, one per car).
struct Prefab {
  std::string name;
};

// Assets by path: "folder/name" loads one, "folder" loads the whole collection in the order added.
class Resources {
 public:
  template <typename T>
  void Add(const std::string& folder, const std::string& name, std::shared_ptr<T> asset) {
    version_ = NextVersion();
    auto& list = folders_[folder];
    for (auto& e : list)
      if (e.name == name && e.type == std::type_index(typeid(T))) {
        e.asset = asset;
        return;
      }
    list.push_back({name, std::type_index(typeid(T)), std::move(asset)});
  }

  // "folder/name", or a single-level "name" added under folder "".
  template <typename T>
  std::shared_ptr<T> Load(const std::string& path) const {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto it = folders_.find(folder);
    if (it == folders_.end()) return nullptr;
    for (const auto& e : it->second)
      if (e.name == name && e.type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(e.asset);
    return nullptr;
  }

  template <typename T>
  std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) const {
    std::vector<std::shared_ptr<T>> out;
    auto it = folders_.find(folder);
    if (it == folders_.end()) return out;
    for (const auto& e : it->second)
      if (e.type == std::type_index(typeid(T))) out.push_back(std::static_pointer_cast<T>(e.asset));
    return out;
  }

  void Clear() {
    version_ = NextVersion();
    folders_.clear();
  }

  // Changes with every Add and Clear, and differs between any two Resources: while it stays,
  // every Load gives what it gave before, so a caller may keep the answer.
  uint64_t version() const { return version_; }

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    std::shared_ptr<void> asset;
  };
  static uint64_t NextVersion() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  std::map<std::string, std::vector<Entry>> folders_;
  uint64_t version_ = NextVersion();
};

}  // namespace pl
