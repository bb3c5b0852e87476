#pragma once

#include <string>
#include <variant>
#include <vector>

namespace pl {

// The persistent key-value store that holds all progress. A missing key, or a key read
// with a type other than the one it was written with, reads as that type's default.
class SettingsStore {
 public:
  enum class Type { Int, Float, String };
  using Value = std::variant<int, float, std::string>;

  struct Entry {
    std::string key;
    Type type;
    Value value;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  virtual ~SettingsStore() = default;

  virtual int GetInt(const std::string& key) const = 0;
  virtual float GetFloat(const std::string& key) const = 0;
  virtual std::string GetString(const std::string& key) const = 0;

  // Each write replaces the key's value, whatever type it had.
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;

  virtual bool HasKey(const std::string& key) const = 0;
  // Every key with its type and value, sorted by key.
  virtual std::vector<Entry> All() const = 0;
  // Commits the writes made since the last call; the engine calls it at the end of each frame.
  virtual void Flush() = 0;
  // Why the last commit failed ("the disk is full", ...) while it keeps failing; empty once
  // a commit succeeds, and always for a store that cannot fail.
  virtual std::string SaveProblem() const { return {}; }

  // "int", "float" or "string".
  static const char* TypeName(Type type);
  static Type TypeOf(const Value& value) { return static_cast<Type>(value.index()); }
};

}  // namespace pl
