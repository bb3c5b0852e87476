#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pl::test {

// Starts `args` (found on PATH) with its standard output on `stdoutFd` unless that is -1. The
// child is killed when the test process ends, even by a crash, so no server outlives a test.
// Returns its pid, or 0 when it cannot start.
inline pid_t SpawnChild(std::vector<std::string> args, int stdoutFd = -1, int closeFd = -1) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test ended before the line above
    if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
    if (closeFd >= 0) close(closeFd);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace pl::test
