#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace pl::test {

// The real pitlane-server program with `args` (a free port unless they say otherwise), its
// standard output read for the port it took, stopped with SIGTERM at the end.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args = {"--port", "0"}) {
    int out[2];
    if (pipe(out) != 0) return;
    args.insert(args.begin(), PITLANE_SERVER_PROGRAM);
    pid_ = SpawnChild(args, out[1], out[0]);
    close(out[1]);
    stdout_ = out[0];
    // First line: "pitlane-server: listening on 127.0.0.1:PORT".
    std::string line;
    pollfd p{stdout_, POLLIN, 0};
    while (pid_ && line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
      char c[256];
      ssize_t n = read(stdout_, c, sizeof c);
      if (n <= 0) break;
      line.append(c, static_cast<size_t>(n));
    }
    line = line.substr(0, line.find('\n'));
    auto colon = line.rfind(':');
    if (colon != std::string::npos && line.find("listening on") != std::string::npos)
      port_ = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
  }
  ~ServerProcess() { Kill(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Stops the process where it stands: it neither answers nor closes its links.
  void Freeze() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  // Sends `signal` and waits for the program to end.
  void Kill(int signal) {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, signal);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = 0;
    }
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
  }
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = 0;
  int stdout_ = -1;
  uint16_t port_ = 0;
};

}  // namespace pl::test
