#include "platform/store/internal/WriteFault.h"

#include <sqlite3.h>

#include <cerrno>

namespace pl::internal {

WriteFault FaultOf(int sqliteCode, int systemErrno, std::uintmax_t freeBytes) {
  int primary = sqliteCode & 0xff;
  if (primary == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT) return WriteFault::DiskFull;
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN ||
      systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM)
    return WriteFault::NotWritable;
  // An I/O error while growing a file is how a full disk often shows up first.
  if (primary == SQLITE_IOERR && freeBytes < 1024 * 1024) return WriteFault::DiskFull;
  return WriteFault::DiskError;
}

const char* FaultText(WriteFault fault) {
  switch (fault) {
    case WriteFault::DiskFull: return "the disk is full";
    case WriteFault::NotWritable: return "the progress file or its folder may not be written";
    case WriteFault::DiskError: break;
  }
  return "the disk reported an error";
}

}  // namespace pl::internal
