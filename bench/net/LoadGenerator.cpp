// pitlane-loadgen: simulated players against the room server, and the same traffic through a
// plain ENet relay as the baseline. Prints server CPU per player, relay latency, bytes per car
// state on the wire and states lost, for each target.
#include <enet/enet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "Figures.h"
#include "LoadPlayers.h"
#include "PlainRelay.h"

// Measures one target process at a time: main starts it, Measure drives simulated players against
// it from several threads, Stop ends it and Print shows the result. The threads follow a shared
// phase value that Measure moves from joining through warming and measuring to done, and the
// target's CPU time is read at both ends of the measured window. The results are kept until all
// the runs are over, because the reports for the server use the relay's result as their baseline.
// A target that gives no port ends the program with exit code 2.
extern char** environ;

namespace {

using namespace pl::bench;

// A port of 0 means the target did not start, and callers test that; a pid of 0 or below means
// there is no process to stop.
struct Target {
  pid_t pid = 0;
  uint16_t port = 0;
};

// The first line of pitlane-server is "pitlane-server: listening on HOST:PORT".
Target StartServer(const std::string& program, int players, int tickRate) {
  Target t;
  int out[2];
  if (pipe(out) != 0) return t;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // 4095 is the most peers an ENet host can have. The 64 spare places leave room beyond the
  // players: 200 players ask for 264.
  std::string peers = std::to_string(std::min(4095, players + 64));
  // Enough for the worst case, in which each player ends up creating a room of its own.
  std::string rooms = std::to_string(players + 64);
  std::string ticks = std::to_string(tickRate);
  // Port 0 lets the system choose a free port, which is why the port has to be read back from the
  // output. The pointers refer to the strings above, which must stay alive until the spawn call
  // returns.
  const char* argv[] = {program.c_str(), "--port", "0", "--max-peers", peers.c_str(), "--max-rooms", rooms.c_str(),
                        "--max-links-per-address", "0", "--tick-rate", ticks.c_str(), nullptr};
  // posix_spawn returns an error number instead of setting a pid of -1, so any nonzero result is
  // turned into pid 0.
  if (posix_spawn(&t.pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) t.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end, or the read below would not see end of file when the
  // child exits early.
  close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  // The line may arrive in pieces, so reading goes on until a newline, end of file, an error or 5
  // seconds of silence. The limit applies to each wait, not to the whole loop.
  while (t.pid && line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    char c[256];
    ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<size_t>(n));
  }
  close(out[0]);
  // The last colon is the one before the port, as the program name is followed by a colon too.
  // atoi stops at the newline; with no colon the port stays 0.
  auto colon = line.rfind(':');
  if (colon != std::string::npos) t.port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
  return t;
}

// Runs the relay in a forked child without starting another program. If fork fails, no writer is
// left on the pipe once the parent closes its end, so the read returns nothing and the port stays
// 0.
Target StartRelay(int roomSize, int players) {
  Target t;
  int out[2];
  if (pipe(out) != 0) return t;
  t.pid = fork();
  if (t.pid == 0) {
    close(out[0]);
    // _exit skips the exit handlers and stdio buffers that the child copied from the parent.
    _exit(RunPlainRelay(roomSize, std::min(4095, players + 64), out[1]));
  }
  close(out[1]);
  // The port comes as two raw bytes in host order, since both ends are the same program on the
  // same machine.
  if (read(out[0], &t.port, sizeof t.port) != sizeof t.port) t.port = 0;
  close(out[0]);
  return t;
}

void Stop(const Target& t) {
  // kill treats 0 and negative pids as process groups or as all processes, so they must not get
  // past this line.
  if (t.pid <= 0) return;
  kill(t.pid, SIGTERM);
  int status = 0;
  // Waiting reaps the child and makes sure it is gone before the next target starts.
  waitpid(t.pid, &status, 0);
}

// CPU seconds (user + system) the process has used.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself contain spaces or
  // parentheses, so fields are counted from the last one.
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skips the parenthesis and the space after it, so the first field read is number 3.
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt: fields 3 to 13
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s, and steps below
  // 10 ms cannot be seen.
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Takes the sample at the rank rounded down, without interpolating: for 200 samples and q 0.99,
// 0.99 * 199 = 197.01 picks index 197. It reorders the vector, which callers must not mind.
double Percentile(std::vector<float>& v, double q) {
  if (v.empty()) return 0;
  auto k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

struct Result {
  std::string name;
  int players = 0;
  uint64_t inRoom = 0;
  double cores = 0;  // server CPU over the window
  double meanRoom = 0;
  // Milliseconds. The tick figures stay 0 in runs that receive no snapshots.
  double p50 = 0, p99 = 0, tickP50 = 0, tickP99 = 0;
  double bytesPerState = 0, upBytesPerState = 0;
  uint64_t received = 0, sent = 0, lost = 0;
};

struct Options {
  int players = 200;
  int roomSize = 10;
  double seconds = 5;
  double warmup = 1.5;
  int threads = 4;
  double rate = 10;
  int tickRate = 20;
  std::string server = PITLANE_SERVER_PROGRAM;
  std::string only;  // "relay", "plain", "snapshots" or empty for all three
};

Result Measure(const Options& o, const std::string& name, const Target& target, bool snapshots) {
  Result r;
  r.name = name;
  r.players = o.players;
  std::atomic<LoadPhase> phase{LoadPhase::Joining};
  std::atomic<int> joined{0};
  std::vector<std::thread> threads;
  std::vector<LoadTally> tallies(static_cast<size_t>(o.threads));
  // Rounded up so that no player is left over: 5 players on 4 threads give 2 each, and the clamp
  // below turns the shares into 2, 2, 1 and 0.
  int per = (o.players + o.threads - 1) / o.threads;
  for (int t = 0; t < o.threads; ++t) {
    LoadPlan plan;
    plan.port = target.port;
    plan.firstPlayer = t * per;
    plan.players = std::max(0, std::min(per, o.players - t * per));
    plan.roomSize = o.roomSize;
    plan.statesPerSecond = o.rate;
    plan.snapshots = snapshots;
    // The plan and the thread number are copied because they change or end with each pass of the
    // loop. Each thread writes only its own tally, and the tallies are not read until the threads
    // are joined.
    threads.emplace_back([&, plan, t] { tallies[static_cast<size_t>(t)] = RunLoadPlayers(plan, phase, joined); });
  }
  // After 30 seconds the run goes on with the players who made it; inRoom shows how many there
  // were.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (joined.load() < o.players && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  phase = LoadPhase::Warming;
  // Lets the traffic settle, so that joining and the first states stay out of the window.
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  double cpu0 = CpuSeconds(target.pid);
  auto t0 = std::chrono::steady_clock::now();
  phase = LoadPhase::Measuring;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  phase = LoadPhase::Done;
  double cpu1 = CpuSeconds(target.pid);
  // Taken before the joins, so the time the threads need to finish does not stretch the window.
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (auto& t : threads) t.join();

  std::vector<float> latency, afterTick;
  uint64_t bytes = 0, upBytes = 0, mates = 0;
  for (LoadTally& t : tallies) {
    r.inRoom += t.inRoom;
    r.received += t.statesReceived;
    r.sent += t.statesSent;
    r.lost += t.statesLost;
    bytes += t.bytesReceived;
    upBytes += t.bytesSent;
    mates += t.roomMatesSeen;
    // Samples from all threads are pooled, as percentiles of separate threads could not be
    // averaged into one.
    latency.insert(latency.end(), t.latencyMs.begin(), t.latencyMs.end());
    afterTick.insert(afterTick.end(), t.afterTickMs.begin(), t.afterTickMs.end());
  }
  // CPU seconds per second of wall time: 0.6 s used over a 2 s window is 0.3 cores.
  r.cores = (cpu1 - cpu0) / wall;
  // Each player sees its mates but not itself, hence the 1: ten players who each see nine give 1 +
  // 90 / 10 = 10.
  r.meanRoom = r.inRoom ? 1.0 + static_cast<double>(mates) / static_cast<double>(r.inRoom) : 0;
  r.p50 = Percentile(latency, 0.5);
  r.p99 = Percentile(latency, 0.99);
  r.tickP50 = Percentile(afterTick, 0.5);
  r.tickP99 = Percentile(afterTick, 0.99);
  // All bytes in the window count, ENet's own overhead included. A state relayed to nine mates
  // counts as nine received.
  r.bytesPerState = r.received ? static_cast<double>(bytes) / static_cast<double>(r.received) : 0;
  r.upBytesPerState = r.sent ? static_cast<double>(upBytes) / static_cast<double>(r.sent) : 0;
  return r;
}

void Print(const Result& r) {
  // 0.1 cores for 200 players is 0.0005 each, printed as 500 us/s a player and 2000 players a
  // core.
  double perPlayer = r.players ? r.cores / r.players : 0;
  std::printf(
      "%-10s players %d (in rooms %llu, mean room %.1f)  server CPU %.3f cores, %.1f us/s a player, %.0f players a "
      "core\n           latency p50 %.2f ms p99 %.2f ms%s  bytes a state: down %.1f, up %.1f  states sent %llu "
      "received %llu lost %llu\n",
      r.name.c_str(), r.players, static_cast<unsigned long long>(r.inRoom), r.meanRoom, r.cores, perPlayer * 1e6,
      perPlayer > 0 ? 1.0 / perPlayer : 0.0, r.p50, r.p99,
      r.tickP99 > 0 ? (" (after the tick p50 " + std::to_string(r.tickP50).substr(0, 4) + " ms p99 " +
                       std::to_string(r.tickP99).substr(0, 4) + " ms)")
                          .c_str()
                    : "",
      r.bytesPerState, r.upBytesPerState, static_cast<unsigned long long>(r.sent),
      static_cast<unsigned long long>(r.received), static_cast<unsigned long long>(r.lost));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef PITLANE_LOADGEN_SHORT
  // The short form `make bench` runs; Google Benchmark's flags from scripts/bench.sh are ignored.
  o.seconds = 2;
  o.warmup = 1;
  bool shortForm = true;
#else
  bool shortForm = false;
#endif
  CLI::App app{"pitlane-loadgen: simulated players against pitlane-server and a plain relay", "pitlane-loadgen"};
  app.allow_extras(shortForm);
  app.add_option("--players", o.players, "Simulated players")->check(CLI::Range(2, 4000))->capture_default_str();
  app.add_option("--room-size", o.roomSize, "Seats of each room")->check(CLI::Range(2, 32))->capture_default_str();
  app.add_option("--seconds", o.seconds, "Length of the measured window")->check(CLI::Range(0.5, 600.0))->capture_default_str();
  app.add_option("--threads", o.threads, "Threads of simulated players")->check(CLI::Range(1, 64))->capture_default_str();
  app.add_option("--rate", o.rate, "Car states a second per player")->check(CLI::Range(1.0, 60.0))->capture_default_str();
  app.add_option("--tick-rate", o.tickRate, "The server's snapshot ticks a second")->check(CLI::Range(1, 60))->capture_default_str();
  app.add_option("--server", o.server, "The pitlane-server program")->capture_default_str();
  app.add_option("--only", o.only, "relay, plain (the server, one State per state) or snapshots")
      ->check(CLI::IsMember({"relay", "plain", "snapshots"}));
  CLI11_PARSE(app, argc, argv);
  // An ignored signal stays ignored across fork and exec, so a server that prints after
  // StartServer has closed the pipe gets a write error instead of being killed, unless it changes
  // the setting itself.
  signal(SIGPIPE, SIG_IGN);
  enet_initialize();

  std::vector<Result> results;
  if (o.only.empty() || o.only == "relay") {
    Target relay = StartRelay(o.roomSize, o.players);
    if (!relay.port) return std::fprintf(stderr, "pitlane-loadgen: the plain relay did not start\n"), 2;
    results.push_back(Measure(o, "relay", relay, false));
    Stop(relay);
    Print(results.back());
  }
  for (bool snapshots : {false, true}) {
    std::string name = snapshots ? "snapshots" : "plain";
    if (!o.only.empty() && o.only != name) continue;
    // Each mode gets a new process, so rooms and load from the plain run do not carry over into
    // the snapshot run.
    Target server = StartServer(o.server, o.players, o.tickRate);
    if (!server.port) return std::fprintf(stderr, "pitlane-loadgen: %s did not start\n", o.server.c_str()), 2;
    results.push_back(Measure(o, name, server, snapshots));
    Stop(server);
    Print(results.back());
  }

  // Pointers into the vector are taken only now, when nothing more is added that could move its
  // elements.
  const Result* relay = nullptr;
  for (const Result& r : results)
    if (r.name == "relay") relay = &r;
  std::string n = std::to_string(o.players) + " players";
  for (const Result& r : results) {
    if (r.name == "relay") continue;
    std::string what = r.name == "snapshots" ? "server, snapshots" : "server, one state a message";
    double perCore = r.cores > 0 ? r.players / r.cores : 0;
    // 0 when --only left the relay out; the other baselines below fall back to 0 in the same way.
    double relayPerCore = relay && relay->cores > 0 ? relay->players / relay->cores : 0;
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": players a core (" + n + ")", .value = perCore,
            .unit = "players", .baseline = relayPerCore, .baselineName = "plain relay",
            .goal = r.name == "snapshots" ? Goal::ValueAtLeast(5000) : Goal{}});
    // Snapshots leave on the server's ticks, and at 20 ticks a second a state can wait up to 50 ms
    // for one. Their latency is therefore judged from the tick, while plain states are judged from
    // the player's send.
    std::string latency = r.name == "snapshots" ? ": p99 latency after the tick (" : ": p99 relay latency (";
    Report({.benchmark = "pitlane-loadgen", .measure = what + latency + n + ")",
            .value = r.name == "snapshots" ? r.tickP99 : r.p99, .unit = "ms", .baseline = relay ? relay->p99 : 0,
            .baselineName = "plain relay, p99",
            .goal = Goal::ValueAtMost(2.0)});
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": bytes a car state, down (" + n + ")",
            .value = r.bytesPerState, .unit = "B", .baseline = relay ? relay->bytesPerState : 0,
            .baselineName = "plain relay", .goal = r.name == "snapshots" ? Goal::ValueAtMost(48) : Goal{}});
    // The share of the states that should have arrived: 990 received and 10 lost give 1%.
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": states lost (" + n + ")",
            .value = r.received ? static_cast<double>(r.lost) / static_cast<double>(r.received + r.lost) * 100 : 0,
            .unit = "%", .baseline = 0, .baselineName = "", .goal = Goal{}});
  }
  return 0;
}
