#pragma once

#include <cstdint>
#include <string>

namespace pl::internal {

// What stopped a write of the progress file.
enum class WriteFault { DiskFull, NotWritable, DiskError };

// From the error the database returned (`sqliteCode`, extended), the file system's errno behind
// it and the free space of the disk: a full disk only when they say so, or an I/O error while
// under 1 MiB is free; a file or folder the game may not write is never called a full disk,
// whatever space is left.
WriteFault FaultOf(int sqliteCode, int systemErrno, std::uintmax_t freeBytes);

// "the disk is full", ...: the cause as a player reads it.
const char* FaultText(WriteFault fault);

}  // namespace pl::internal
