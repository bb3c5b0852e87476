/*
 * Holds settings in a sorted map from key to variant, where the typed setters all go through one
 * Set and the typed getters through one template. SqliteStore answers its reads from an instance
 * of this class.
 */
#include "platform/store/MemoryStore.h"

#include <utility>

namespace pl {

template <typename T>
T MemoryStore::Get(const std::string& key) const {
  // A missing key and a value of another type both give T{}: after SetInt("a", 5), GetFloat("a")
  // returns 0.
  auto it = values_.find(key);
  if (it == values_.end()) return T{};
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : T{};
}

int MemoryStore::GetInt(const std::string& key) const { return Get<int>(key); }
float MemoryStore::GetFloat(const std::string& key) const { return Get<float>(key); }
std::string MemoryStore::GetString(const std::string& key) const { return Get<std::string>(key); }

void MemoryStore::SetInt(const std::string& key, int value) { Set(key, value); }
void MemoryStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void MemoryStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void MemoryStore::Set(const std::string& key, Value value) {
  values_.insert_or_assign(key, std::move(value));
}

bool MemoryStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::vector<SettingsStore::Entry> MemoryStore::All() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  // The map iterates in key order, which gives the sorted result that All() promises.
  for (const auto& [key, value] : values_) out.push_back({key, TypeOf(value), value});
  return out;
}

}  // namespace pl
