/*
 * Wraps SQLite's default file system in one that can pretend the disk is full. SQLite calls the
 * static functions here, and they pass each call on to the real file or file system, apart from
 * the two that first look at the switch. Tests call Instance() to register it, open a store by
 * name, and flip the switch with SetFull. There is a single instance, so the switch acts on every
 * file opened through it.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>

namespace pl::test {

// An SQLite file system that runs out of space on demand: the machine's own one, except that
// while `Full()` is on every write fails as on a full disk (SQLITE_FULL) and the shared-memory
// index cannot grow (the disk I/O error a full disk gives on opening). No root rights or real
// small file system needed. Open a store on it with the name kName.
class FullDiskVfs {
 public:
  static constexpr const char* kName = "pitlane-full-disk";

  // Registers the file system once (not as the default) and returns it.
  static FullDiskVfs& Instance() {
    // Lives until the process ends, as it must: SQLite keeps the pointer it was registered with.
    static FullDiskVfs vfs;
    return vfs;
  }

  void SetFull(bool full) { full_ = full; }
  bool Full() const { return full_; }

 private:
  // SQLite sees a File as the sqlite3_file at its start, so base has to stay the first member; the
  // casts in Real() and Open() depend on it.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static const sqlite3_io_methods* M(sqlite3_file* f) { return Real(f)->pMethods; }
  static sqlite3_vfs* Base() { return static_cast<sqlite3_vfs*>(Instance().vfs_.pAppData); }

  static int Close(sqlite3_file* f) { return M(f)->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return M(f)->xRead(Real(f), out, n, at); }
  static int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    // The error is returned before anything reaches the real file, so a refused write leaves its
    // bytes as they were.
    return Instance().Full() ? SQLITE_FULL : M(f)->xWrite(Real(f), in, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return M(f)->xTruncate(Real(f), size); }
  static int Sync(sqlite3_file* f, int flags) { return M(f)->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return M(f)->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return M(f)->xUnlock(Real(f), level); }
  static int CheckReserved(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); }
  static int Control(sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Real(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); }
  static int Device(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // Only growing fails. A request without extend is still passed on, so regions that already
    // exist can be mapped on a full disk.
    if (extend && Instance().Full()) return SQLITE_IOERR_SHMSIZE;
    return M(f)->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return M(f)->xShmLock(Real(f), offset, n, flags); }
  static void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) { return M(f)->xShmUnmap(Real(f), remove); }
  static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return M(f)->xFetch(Real(f), at, n, out); }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return M(f)->xUnfetch(Real(f), at, p); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
    // Version 3 of the method table is the one with xFetch and xUnfetch; version 2 brought the
    // shared-memory calls that write-ahead logging uses. The table is static because open files
    // keep pointing to it.
    static const sqlite3_io_methods methods = {3,          Close,      Read,     Write,    Truncate,   Sync,
                                               FileSize,   Lock,       Unlock,   CheckReserved, Control,
                                               SectorSize, Device,     ShmMap,   ShmLock,  ShmBarrier, ShmUnmap,
                                               Fetch,      Unfetch};
    auto* file = reinterpret_cast<File*>(out);
    // The real file's object lies directly behind File in the block SQLite allocated, in the room
    // that szOsFile asked for.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = Base()->xOpen(Base(), name, file->real, flags, outFlags);
    // A null pMethods tells SQLite that the file is not open, so it will not call Close on it.
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &methods : nullptr;
    return rc;
  }
  static int Delete(sqlite3_vfs*, const char* name, int sync) { return Base()->xDelete(Base(), name, sync); }
  static int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Base()->xAccess(Base(), name, flags, out);
  }
  static int FullPath(sqlite3_vfs*, const char* name, int n, char* out) {
    return Base()->xFullPathname(Base(), name, n, out);
  }
  static int Randomness(sqlite3_vfs*, int n, char* out) { return Base()->xRandomness(Base(), n, out); }
  static int Sleep(sqlite3_vfs*, int us) { return Base()->xSleep(Base(), us); }
  static int Now(sqlite3_vfs*, double* out) { return Base()->xCurrentTime(Base(), out); }
  static int LastError(sqlite3_vfs*, int n, char* out) { return Base()->xGetLastError(Base(), n, out); }
  static int NowMs(sqlite3_vfs*, sqlite3_int64* out) { return Base()->xCurrentTimeInt64(Base(), out); }

  // The functions above must not be called from here: Base() goes through Instance(), which is
  // still being initialised.
  FullDiskVfs() {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    // Version 2 is what makes SQLite look at xCurrentTimeInt64.
    vfs_.iVersion = 2;
    // Room for both objects: if File takes 16 bytes and the real file 120, SQLite allocates 136
    // for each open file.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs_.mxPathname = base->mxPathname;
    vfs_.zName = kName;
    vfs_.pAppData = base;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPath;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = Now;
    vfs_.xGetLastError = LastError;
    vfs_.xCurrentTimeInt64 = NowMs;
    // The 0 keeps the default file system as it is, so stores opened without a name are not
    // affected.
    sqlite3_vfs_register(&vfs_, 0);
  }

  sqlite3_vfs vfs_{};
  // Atomic, so the switch can be flipped while another thread is in Write or ShmMap.
  std::atomic<bool> full_{false};
};

}  // namespace pl::test
