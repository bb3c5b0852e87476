#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pl {

// The settings store kept in an SQLite file (WAL journal). Reads come from memory; writes
// are held in memory and committed in one transaction per Flush(). One process at a time
// may hold a file open: an exclusive lock on "<file>.lock" beside it, freed when the
// process ends in any way.
class SqliteStore : public SettingsStore {
 public:
  // Opens or creates the file (and its folder). Returns null and sets *error to a text that
  // says what to do: when the file is not a progress database, when another game holds it, or
  // when the disk is full or cannot be written (which is no fault of the file). A bad or
  // locked file is never changed. `vfs` names an SQLite file system other than the default.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string* error,
                                           const char* vfs = nullptr);

  // Commits what is still pending.
  ~SqliteStore() override;

  int GetInt(const std::string& key) const override { return cache_.GetInt(key); }
  float GetFloat(const std::string& key) const override { return cache_.GetFloat(key); }
  std::string GetString(const std::string& key) const override { return cache_.GetString(key); }

  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;

  bool HasKey(const std::string& key) const override { return cache_.HasKey(key); }
  std::vector<Entry> All() const override { return cache_.All(); }
  // On failure (disk full, I/O error) logs once, keeps the writes pending and retries on
  // the next call.
  void Flush() override;
  std::string SaveProblem() const override { return problem_; }

  const std::filesystem::path& File() const { return file_; }

 private:
  explicit SqliteStore(std::filesystem::path file);

  bool Lock(std::string* error);
  bool OpenDatabase(std::string* error, const char* vfs);
  bool Load(std::string* error);
  bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error);
  bool Exec(const char* sql, std::string* error);
  bool WritePending(std::string* why, int* code);
  void Set(const std::string& key, Value value);

  std::filesystem::path file_;
  int lock_fd_ = -1;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  MemoryStore cache_;
  std::map<std::string, Value, std::less<>> pending_;
  std::string problem_;  // why the last save failed; empty once one succeeds
};

}  // namespace pl
