/*
 * Runs a redis-server child process for tests and waits until it answers. The constructor starts
 * the server and the destructor kills it, while a test may call Stop and Start in between to act
 * out an outage. Start spawns the child and polls it with Pong until the first good reply, so a
 * caller gets the object back only once commands can be served. All of them share the process id,
 * where 0 means that nothing runs, and the socket path inside the temp folder.
 */
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace pl::test {

// A private redis-server on a Unix socket in a temp folder: no TCP port, no saved data, never
// the machine's own instance. Stop() and Start() take it away and bring it back (empty) on
// the same socket.
class RedisServer {
 public:
  RedisServer() : dir_("pl_redis") { Start(); }
  ~RedisServer() { Stop(); }
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  void Start() {
    if (pid_ > 0) return;
    std::string socket = socketPath(), dir = dir_.Path().string(), logFile = (dir_.Path() / "redis.log").string();
    pid_ = SpawnChild({"redis-server", "--port", "0", "--unixsocket", socket, "--unixsocketperm", "700", "--save", "",
                       "--appendonly", "no", "--dir", dir, "--daemonize", "no", "--loglevel", "warning", "--logfile",
                       logFile});
    if (pid_ == 0) throw std::runtime_error("redis-server cannot be started");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each round tests for an answer first, then for an early exit, then for the time limit.
    // WNOHANG makes waitpid return at once while the child lives, and a child that has ended is
    // reaped here, so the id is cleared.
    while (!Pong()) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("redis-server exited at start: is it installed (scripts/deps.sh)?");
      }
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("redis-server did not answer PING in 10 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    std::error_code ec;
    // SIGKILL leaves the server no chance to remove its socket file. The error code form does not
    // throw on failure, which matters because the destructor comes through here.
    std::filesystem::remove(socketPath(), ec);
  }
  std::string socketPath() const { return (dir_.Path() / "redis.sock").string(); }
  std::string url() const { return "unix://" + socketPath(); }

 private:
  bool Pong() const {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = socketPath();
    // The struct starts zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && send(fd, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
      pollfd p{fd, POLLIN, 0};
      char reply[16] = {};
      // The wait for a reply is limited to one second, so a server that accepts but stays silent
      // counts as not ready.
      ok = poll(&p, 1, 1000) > 0 && read(fd, reply, sizeof reply - 1) > 0 && std::strncmp(reply, "+PONG", 5) == 0;
    }
    close(fd);
    return ok;
  }

  TempDir dir_;
  pid_t pid_ = 0;
};

}  // namespace pl::test
