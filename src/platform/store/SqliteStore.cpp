#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/store/internal/WriteFault.h"

namespace pl {
namespace {

// Marks the file as ours so that another program's database is never taken over ("PLS1").
constexpr int kApplicationId = 0x504C5331;

// The value column has no declared type, so SQLite keeps each value as it was bound.
std::string CreateSchemaSql() {
  // One transaction covers the table and the id. A table without the id would look like another
  // program's database at the next start and be refused.
  return "BEGIN;"
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"
         " WITHOUT ROWID;"
         "PRAGMA application_id = " +
         std::to_string(kApplicationId) +
         ";"
         "COMMIT;";
}

std::string Untouched(const std::filesystem::path& file, std::string_view problem) {
  return "The progress file " + file.string() + " " + std::string(problem) +
         ". It was left untouched: move or rename it to start with fresh progress (or restore "
         "a backup), or choose another data folder.";
}

// Errors of the disk or the folder, not of the file's content: a full disk, an I/O error, a
// folder or file the game may not write.
bool IsStorageFault(int rc) {
  // The low byte of an extended result code is its primary code: SQLITE_IOERR_WRITE is 778, and
  // 778 & 0xff is 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
      return true;
    default:
      return false;
  }
}

// The fault behind a failed read or write, with the disk's free space.
internal::WriteFault FaultOf(const std::filesystem::path& file, int rc, int systemErrno) {
  std::error_code ec;
  std::filesystem::space_info space = std::filesystem::space(file.has_parent_path() ? file.parent_path() : ".", ec);
  return internal::FaultOf(rc, systemErrno, ec ? UINTMAX_MAX : space.available);
}

std::string StorageFault(const std::filesystem::path& file, int rc, int systemErrno) {
  std::string cause = internal::FaultText(FaultOf(file, rc, systemErrno));
  return "The progress file " + file.string() + " could not be read or written: " + cause + " (" +
         sqlite3_errstr(rc) + "). The saved progress was left as it was; free some disk space or check "
         "that the game may write to the data folder, then start the game again.";
}

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path file) : file_(std::move(file)) {}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file,
                                               std::string* error, const char* vfs) {
  std::string ignored;
  // The steps below write *error without a check, so a caller that passes null gets a local string
  // instead.
  if (!error) error = &ignored;
  error->clear();
  std::unique_ptr<SqliteStore> store(new SqliteStore(file));
  // The lock comes first, so no database call is made while another copy holds the file. On
  // failure the unique_ptr runs the destructor on a half-opened store, which therefore has to cope
  // with null handles.
  if (!store->Lock(error) || !store->OpenDatabase(error, vfs) || !store->Load(error)) return nullptr;
  return store;
}

SqliteStore::~SqliteStore() {
  // The last attempt to save must come before the statements it uses are finalized.
  Flush();
  if (!pending_.empty()) {
    Log::Error(std::to_string(pending_.size()) + " unsaved settings could not be written to " +
               file_.string() + " and are lost.");
  }
  // Statements go before the connection, since sqlite3_close refuses to close while any are left.
  // Both calls accept null, which matters after a failed Open.
  for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, upsert_}) sqlite3_finalize(stmt);
  sqlite3_close(db_);
  // The lock is released last, so another copy cannot get in while this one still has the database
  // open.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool SqliteStore::Lock(std::string* error) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    *error = "Could not create the data folder " + file_.parent_path().string() + " (" +
             ec.message() + "). Choose a data folder the game may write to.";
    return false;
  }
  std::string lock_path = file_.string() + ".lock";
  // The lock file stays on disk; its existence means nothing, only the flock on it counts.
  // O_CLOEXEC keeps a program started by the game from inheriting the descriptor and holding the
  // lock after the game ends.
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ < 0) {
    *error = "Could not create the lock file " + lock_path + " (" + std::strerror(errno) +
             "). Choose a data folder the game may write to.";
    return false;
  }
  int rc;
  do {
    // LOCK_NB fails at once instead of waiting for the other copy. A signal can interrupt the
    // call, and then it is simply repeated.
    rc = ::flock(lock_fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  if (errno == EWOULDBLOCK) {
    *error = "The progress file " + file_.string() +
             " is in use by another running copy of the game. Close the other copy and start "
             "again.";
  } else {
    *error = "Could not lock the progress file " + file_.string() + " (" + std::strerror(errno) +
             "). Choose a data folder on a local disk.";
  }
  return false;
}

bool SqliteStore::Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error) {
  int rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
  if (rc == SQLITE_OK) return true;
  *error = IsStorageFault(rc) ? StorageFault(file_, sqlite3_extended_errcode(db_), sqlite3_system_errno(db_))
                              : Untouched(file_, std::string("is not a valid progress database (") +
                                                     sqlite3_errmsg(db_) + ")");
  return false;
}

bool SqliteStore::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  int rc = sqlite3_extended_errcode(db_);
  *error = IsStorageFault(rc) ? StorageFault(file_, rc, sqlite3_system_errno(db_))
                              : "Could not write the progress file " + file_.string() + " (" +
                                    (message ? message : sqlite3_errmsg(db_)) +
                                    "). Check the data folder and free disk space.";
  sqlite3_free(message);
  return false;
}

bool SqliteStore::OpenDatabase(std::string* error, const char* vfs) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, vfs) != SQLITE_OK) {
    *error = "Could not open the progress file " + file_.string() + " (" +
             (db_ ? sqlite3_errmsg(db_) : "out of memory") +
             "). Check that the data folder exists and the game may write to it.";
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);

  // Only read until the file is known to be ours: a bad file must stay byte for byte as it was.
  int application_id = 0;
  int objects = 0;
  for (auto [sql, out] : {std::pair{"PRAGMA application_id", &application_id},
                          std::pair{"SELECT count(*) FROM sqlite_master", &objects}}) {
    sqlite3_stmt* stmt = nullptr;
    if (!Prepare(sql, &stmt, error)) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) *out = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
      *error = IsStorageFault(rc) ? StorageFault(file_, rc, sqlite3_system_errno(db_))
                                  : Untouched(file_, std::string("is not a valid progress database (") +
                                                         sqlite3_errstr(rc) + ")");
      return false;
    }
  }
  bool fresh = application_id == 0 && objects == 0;
  if (!fresh && application_id != kApplicationId) {
    *error = Untouched(file_, "is a database of another program, not the game's progress");
    return false;
  }

  // The lock file already keeps every other copy of the game out, so the database is held
  // exclusively too: a commit takes no file locks and the WAL index lives in memory, not in a
  // shared-memory file.
  if (!Exec("PRAGMA locking_mode = EXCLUSIVE", error)) return false;
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("PRAGMA journal_mode = WAL", &stmt, error)) return false;
  std::string mode;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    mode = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW || mode.empty()) {
    // No journal at all is a disk that cannot be written, not a file system without WAL.
    rc = rc == SQLITE_ROW ? SQLITE_IOERR : sqlite3_extended_errcode(db_);
    *error = StorageFault(file_, rc, sqlite3_system_errno(db_));
    return false;
  }
  if (mode != "wal") {
    Log::Warning(
        "The progress file " + file_.string() + " keeps the '" + mode +
        "' journal because this file system refuses WAL; saving each frame may be slower.");
  }
  // NORMAL: a commit reaches the OS before Flush() returns, which survives a killed process;
  // only a power cut can drop the last frames, and WAL keeps the file consistent either way.
  if (!Exec("PRAGMA synchronous = NORMAL", error)) return false;
  if (fresh && !Exec(CreateSchemaSql().c_str(), error)) return false;

  return Prepare("BEGIN", &begin_, error) && Prepare("COMMIT", &commit_, error) &&
         Prepare("ROLLBACK", &rollback_, error) &&
         Prepare("INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", &upsert_,
                 error);
}

bool SqliteStore::Load(std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("SELECT key, type, value FROM settings", &stmt, error)) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* key_text = sqlite3_column_text(stmt, 0);
    const unsigned char* type_text = sqlite3_column_text(stmt, 1);
    if (!key_text || !type_text) continue;
    std::string key(reinterpret_cast<const char*>(key_text), sqlite3_column_bytes(stmt, 0));
    std::string_view type(reinterpret_cast<const char*>(type_text), sqlite3_column_bytes(stmt, 1));
    int kind = sqlite3_column_type(stmt, 2);
    bool ok = true;
    if (type == TypeName(Type::Int)) {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      ok = kind == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
      if (ok) cache_.SetInt(key, static_cast<int>(v));
    } else if (type == TypeName(Type::Float)) {
      // SQLite stores a NaN as NULL.
      ok = kind == SQLITE_FLOAT || kind == SQLITE_INTEGER || kind == SQLITE_NULL;
      float v = kind == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                    : static_cast<float>(sqlite3_column_double(stmt, 2));
      if (ok) cache_.SetFloat(key, v);
    } else if (type == TypeName(Type::String)) {
      ok = kind == SQLITE_TEXT || kind == SQLITE_BLOB;
      const void* data = kind == SQLITE_BLOB
                             ? sqlite3_column_blob(stmt, 2)
                             : static_cast<const void*>(sqlite3_column_text(stmt, 2));
      int size = sqlite3_column_bytes(stmt, 2);
      if (ok) cache_.SetString(key, data ? std::string(static_cast<const char*>(data), size) : "");
    } else {
      ok = false;
    }
    if (!ok) {
      Log::Warning("Ignoring the setting \"" + key + "\" in " + file_.string() +
                   ": its stored value is unreadable. The next write of that key replaces it.");
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    *error = IsStorageFault(rc) ? StorageFault(file_, rc, sqlite3_system_errno(db_))
                                : Untouched(file_, std::string("could not be read (") + sqlite3_errstr(rc) + ")");
    return false;
  }
  return true;
}

void SqliteStore::Set(const std::string& key, Value value) {
  // The cache takes a copy first, because the next line moves the value away. Several writes of
  // one key between flushes leave one pending entry, the latest.
  cache_.Set(key, value);
  pending_.insert_or_assign(key, std::move(value));
}

void SqliteStore::SetInt(const std::string& key, int value) { Set(key, value); }
void SqliteStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void SqliteStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool SqliteStore::WritePending(std::string* why, int* code) {
  // Runs a statement to its end and makes it ready for reuse even after a failure. The error text
  // is copied before the reset, and clearing the bindings drops pointers into pending_.
  auto run = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    bool done = rc == SQLITE_DONE;
    if (!done) {
      *why = sqlite3_errmsg(db_);
      *code = rc;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return done;
  };
  if (!run(begin_)) return false;
  for (const auto& [key, value] : pending_) {
    // SQLITE_STATIC means SQLite does not copy the text, so pending_ must not change until the
    // statement has run.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, TypeName(TypeOf(value)), -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      // A double holds every finite float exactly, so the cast back in Load restores the same
      // value.
      sqlite3_bind_double(upsert_, 3, *f);
    } else {
      const auto& s = std::get<std::string>(value);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    // This leaves the transaction open; Flush rolls it back.
    if (!run(upsert_)) return false;
  }
  return run(commit_);
}

void SqliteStore::Flush() {
  if (pending_.empty() || !upsert_) return;
  std::string why;
  int code = SQLITE_ERROR;
  if (WritePending(&why, &code)) {
    pending_.clear();
    if (!problem_.empty()) Log::Info("Saving progress to " + file_.string() + " works again.");
    problem_.clear();
    return;
  }
  if (!sqlite3_get_autocommit(db_)) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  std::string problem = internal::FaultText(FaultOf(file_, code, sqlite3_system_errno(db_)));
  if (problem_.empty()) {
    Log::Error("Saving progress to " + file_.string() + " failed (" + why +
               "). The changes are kept in memory and saving is retried every frame; free some "
               "disk space or check the data folder.");
  }
  problem_ = std::move(problem);
}

}  // namespace pl
