#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace pl {

// A store that lives only in memory: for tests, and the read cache of the file store.
class MemoryStore : public SettingsStore {
 public:
  int GetInt(const std::string& key) const override;
  float GetFloat(const std::string& key) const override;
  std::string GetString(const std::string& key) const override;

  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;

  bool HasKey(const std::string& key) const override;
  std::vector<Entry> All() const override;
  void Flush() override {}

  void Set(const std::string& key, Value value);

 private:
  template <typename T>
  T Get(const std::string& key) const;

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace pl
