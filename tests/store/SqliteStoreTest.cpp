#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/FullDiskVfs.h"
#include "support/TempDir.h"
#include "platform/engine/Log.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/internal/WriteFault.h"

namespace pl {
namespace {

using testing::HasSubstr;

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  // The stream is a temporary, so the file is closed and complete when this statement ends.
  std::ofstream(file, std::ios::binary) << bytes;
}

void MakeForeignDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores (x); INSERT INTO scores VALUES (1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Reads every int the child has sent; returns the last, or 0 when none came.
int DrainFrames(int fd, bool until_eof) {
  int last = 0;
  int frame = 0;
  // The loop ends at end of file, when no process holds the write end any more. An int is far
  // below the size up to which pipe writes are atomic, so a number is never read in halves.
  while (read(fd, &frame, sizeof frame) == sizeof frame) {
    last = frame;
    // Without until_eof the call blocks for one number and returns it, leaving later ones in the
    // pipe.
    if (!until_eof) break;
  }
  return last;
}

class SqliteFileTest : public testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.Path() / "progress.db"; }
  test::TempDir dir_;
};

struct BadFileCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*make)(const std::filesystem::path&);
  const char* says;
};

TEST_F(SqliteFileTest, BadFilesAreRefusedAndLeftByteForByte) {
  const BadFileCase cases[] = {
      {"text", [](const auto& f) { WriteBytes(f, std::string(5000, 'x') + "\nnot a database\n"); },
       "is not a valid progress database"},
      {"sqlite magic then garbage",
       [](const auto& f) {
         // The length 16 takes in the zero byte that ends the SQLite header string; with 4080 more
         // bytes the file is 4096 long and only its start looks like a database.
         WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
       },
       "is not a valid progress database"},
      {"another program's database", [](const auto& f) { MakeForeignDatabase(f); },
       "database of another program"},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so the file of the case before has to go first.
    std::filesystem::remove(File());
    c.make(File());
    std::string before = ReadBytes(File());
    std::string error;
    EXPECT_EQ(SqliteStore::Open(File(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr(c.says));
    EXPECT_THAT(error, HasSubstr(File().string()));
    EXPECT_THAT(error, HasSubstr("left untouched: move or rename it"));
    EXPECT_EQ(ReadBytes(File()), before);
    // A write-ahead log beside the file would show that the refused open had begun to work on it.
    EXPECT_FALSE(std::filesystem::exists(File().string() + "-wal"));
  }
}

// A full disk is no fault of the file: the message says so and never asks to give it up, and
// once there is space again everything reads back.
TEST_F(SqliteFileTest, AFullDiskAtStartIsToldApartFromADamagedFile) {
  // Instance() registers the file system, so it has to run before a store is opened by the name
  // kName.
  auto& disk = test::FullDiskVfs::Instance();
  std::string error;
  {
    auto store = SqliteStore::Open(File(), &error, test::FullDiskVfs::kName);
    ASSERT_TRUE(store) << error;
    store->SetInt("money", 4321);
    store->Flush();
  }
  // The block above has closed the store, so these are the bytes of a file at rest.
  std::string before = ReadBytes(File());
  disk.SetFull(true);
  EXPECT_EQ(SqliteStore::Open(File(), &error, test::FullDiskVfs::kName), nullptr);
  // Switched off before the checks, because the switch would otherwise stay on for later users of
  // this file system in the process.
  disk.SetFull(false);
  EXPECT_THAT(error, HasSubstr("could not be read or written")) << error;
  EXPECT_THAT(error, HasSubstr("free some disk space"));
  EXPECT_THAT(error, testing::Not(HasSubstr("not a valid progress database")));
  EXPECT_THAT(error, testing::Not(HasSubstr("move or rename")));
  EXPECT_EQ(ReadBytes(File()), before);
  auto store = SqliteStore::Open(File(), &error, test::FullDiskVfs::kName);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetInt("money"), 4321);
}

// While the disk is full every frame's save fails and is retried; the store says why until a
// save succeeds, and nothing written meanwhile is lost.
TEST_F(SqliteFileTest, SavesOnAFullDiskAreRetriedAndTheProblemShownUntilOneSucceeds) {
  auto& disk = test::FullDiskVfs::Instance();
  std::string error;
  auto store = SqliteStore::Open(File(), &error, test::FullDiskVfs::kName);
  ASSERT_TRUE(store) << error;
  store->SetInt("money", 1);
  store->Flush();
  EXPECT_EQ(store->SaveProblem(), "");
  disk.SetFull(true);
  for (int frame = 0; frame < 3; ++frame) {
    store->SetInt("money", 10 + frame);
    store->SetString("name", "frame " + std::to_string(frame));
    store->Flush();
    EXPECT_EQ(store->SaveProblem(), "the disk is full");
  }
  disk.SetFull(false);
  // No value is set since the last failure, so this Flush has to write what the failed ones left
  // pending: money 12 and "frame 2" from the third round.
  store->Flush();
  EXPECT_EQ(store->SaveProblem(), "");
  store.reset();
  // Opened on the default file system, which sees the same file because FullDiskVfs passes its
  // calls on to it.
  store = SqliteStore::Open(File(), &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetInt("money"), 12);
  EXPECT_EQ(store->GetString("name"), "frame 2");
}

// What the store says stopped a save comes from the error the disk returned, not from how much
// space happens to be left.
TEST(WriteFaultTest, TheCauseComesFromTheErrorTheStoreReturns) {
  using internal::WriteFault;
  constexpr std::uintmax_t kLittle = 200 * 1024, kPlenty = std::uintmax_t{10} << 30;
  struct Case {
    const char* what;
    int code, systemErrno;
    std::uintmax_t freeBytes;
    WriteFault fault;
  } cases[] = {
      {"a full disk", SQLITE_FULL, ENOSPC, kLittle, WriteFault::DiskFull},
      {"out of space behind an I/O error", SQLITE_IOERR_WRITE, ENOSPC, kPlenty, WriteFault::DiskFull},
      {"a quota", SQLITE_IOERR_WRITE, EDQUOT, kPlenty, WriteFault::DiskFull},
      {"an I/O error on a nearly full disk", SQLITE_IOERR_SHMSIZE, 0, kLittle, WriteFault::DiskFull},
      {"a read-only file on a small disk", SQLITE_READONLY, 0, kLittle, WriteFault::NotWritable},
      {"a read-only file system", SQLITE_IOERR_WRITE, EROFS, kLittle, WriteFault::NotWritable},
      {"a folder it may not write", SQLITE_CANTOPEN, EACCES, kLittle, WriteFault::NotWritable},
      {"an I/O error with space left", SQLITE_IOERR_READ, EIO, kPlenty, WriteFault::DiskError},
  };
  for (const Case& c : cases) EXPECT_EQ(internal::FaultOf(c.code, c.systemErrno, c.freeBytes), c.fault) << c.what;
  EXPECT_STREQ(internal::FaultText(WriteFault::DiskFull), "the disk is full");
}

// A first launch on a full disk says so once, and says nothing of journals.
TEST_F(SqliteFileTest, AFirstLaunchOnAFullDiskSaysTheDiskIsFull) {
  LogCapture log;
  auto& disk = test::FullDiskVfs::Instance();
  disk.SetFull(true);
  std::string error;
  auto store = SqliteStore::Open(File(), &error, test::FullDiskVfs::kName);
  disk.SetFull(false);
  EXPECT_FALSE(store);
  EXPECT_THAT(error, HasSubstr("the disk is full")) << error;
  EXPECT_FALSE(log.Contains("journal")) << "no journal warning before the message";
}

TEST_F(SqliteFileTest, CreatesMissingDataFolder) {
  auto file = dir_.Path() / "a" / "b" / "progress.db";
  std::string error;
  auto store = SqliteStore::Open(file, &error);
  ASSERT_TRUE(store) << error;
  store->SetInt("money", 10000);
  store->Flush();
  store.reset();
  store = SqliteStore::Open(file, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetInt("money"), 10000);
}

TEST_F(SqliteFileTest, SecondGameIsRefusedUntilTheFirstDies) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child leaves only through _exit or a signal, so it never runs the destructors and exit
    // handlers it inherited from the test process, such as that of the shared folder.
    auto store = SqliteStore::Open(File(), nullptr);
    if (!store) _exit(2);
    store->SetInt("owner", 7);
    store->Flush();
    char byte = 1;
    // Sent only after Flush, so once the parent has the byte the store is open and owner is saved.
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that exits early makes the read return
  // 0 instead of blocking forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not open the store";
  close(ready[0]);

  std::string error;
  EXPECT_EQ(SqliteStore::Open(File(), &error), nullptr);
  EXPECT_THAT(error,
              HasSubstr("is in use by another running copy of the game. Close the other copy"));

  kill(pid, SIGKILL);
  // Waiting makes sure the child is gone, and its file locks with it, before the file is opened
  // again.
  waitpid(pid, nullptr, 0);
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetInt("owner"), 7);
  // The store opened above is still alive here, and it has to keep out a second one in its own
  // process too.
  EXPECT_EQ(SqliteStore::Open(File(), &error), nullptr) << "a second open in one process";
}

// Every slot gets the same number within a frame, so slots that differ after a kill would reveal a
// frame saved in part.
constexpr int kSlots = 20;

// Runs frames until killed: each frame writes its own key, overwrites every slot and the
// frame counter, flushes, and only then reports its number.
[[noreturn]] void RunFrames(const std::filesystem::path& file, int report_fd) {
  auto store = SqliteStore::Open(file, nullptr);
  if (!store) _exit(2);
  // Goes on from the last saved frame, so the numbers keep rising from round to round.
  int frame = store->GetInt("last_frame");
  for (;;) {
    ++frame;
    store->SetInt("frame_" + std::to_string(frame), frame);
    for (int slot = 0; slot < kSlots; ++slot) store->SetInt("slot_" + std::to_string(slot), frame);
    store->SetInt("last_frame", frame);
    store->Flush();
    if (write(report_fd, &frame, sizeof frame) != sizeof frame) _exit(3);
  }
}

// Each round kills the child at a random moment and compares the file with the last number it
// reported. If 41 was reported, the file may hold 41, or 42 when the kill fell between Flush and
// the report, but never 43, which starts only after 42 is reported.
TEST_F(SqliteFileTest, KilledProcessKeepsEveryFinishedFrame) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 30000);
  int reported = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunFrames(File(), fds[1]);
    }
    // The parent must not hold a write end, or draining the pipe to its end after the kill would
    // never finish.
    close(fds[1]);
    int first = DrainFrames(fds[0], false);
    ASSERT_GT(first, reported) << "the child did not run a frame";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Numbers sent before the kill are still in the pipe. The drain gives 0 when there are none,
    // and then the first number stands.
    reported = std::max(first, DrainFrames(fds[0], true));
    close(fds[0]);

    std::string error;
    auto store = SqliteStore::Open(File(), &error);
    ASSERT_TRUE(store) << error;
    // The frame in progress may or may not have committed, but never in part.
    int last = store->GetInt("last_frame");
    ASSERT_TRUE(last == reported || last == reported + 1) << last << " vs " << reported;
    for (int slot = 0; slot < kSlots; ++slot) {
      ASSERT_EQ(store->GetInt("slot_" + std::to_string(slot)), last);
    }
    for (int frame = 1; frame <= last; ++frame) {
      ASSERT_EQ(store->GetInt("frame_" + std::to_string(frame)), frame);
    }
    // Nothing of the next frame may show, not even the key that is written first.
    EXPECT_FALSE(store->HasKey("frame_" + std::to_string(last + 1)));
    // The next child starts from what the file holds, which may be one more than was reported.
    reported = last;
  }
}

}  // namespace
}  // namespace pl
