// pitlane-loadgen: simulated players against the room server, and the same traffic through a
// plain ENet relay as the baseline. The receivers count what they get: each report gives the
// share delivered (received over sent times room-mates), latency end to end and after the
// server's tick, bytes on the wire from the kernel's counters, and server CPU per player; a
// figure is met only when 99 % of the states arrive and the latency goal holds.
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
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

// The run's own network: the generator in a fresh namespace of its own, the servers in another,
// joined by one veth pair, so the pair's counters are exactly the run's traffic, each way.
struct Network {
  bool isolated = false;
  std::string name;  // the servers' namespace, under /run/netns
  std::string serverIp = "127.0.0.1";
  std::string device = "lo";  // the generator's side: its receive bytes are the servers' sends
};

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

bool Isolate(Network& n) {
  n.name = "pl-load-" + std::to_string(getpid());
  if (unshare(CLONE_NEWNET) != 0) return false;
  std::string ns = " netns " + n.name;
  const std::vector<std::string> steps = {
      "ip link set lo up",
      "ip netns add " + n.name,
      "ip link add plgen type veth peer name plsrv" + ns,
      "ip addr add 10.77.0.1/24 dev plgen",
      "ip link set plgen up",
      "ip -n " + n.name + " addr add 10.77.0.2/24 dev plsrv",
      "ip -n " + n.name + " link set plsrv up",
      "ip -n " + n.name + " link set lo up",
  };
  for (const std::string& step : steps)
    if (Run(step) != 0) {
      std::fprintf(stderr, "pitlane-loadgen: '%s' failed; measuring on loopback\n", step.c_str());
      Run("ip netns del " + n.name);
      return false;
    }
  n.isolated = true;
  n.serverIp = "10.77.0.2";
  n.device = "plgen";
  return true;
}

void TearDown(const Network& n) {
  if (n.isolated) Run("ip netns del " + n.name);
}

// Bytes and datagrams through one interface of this process's namespace, from /proc/net/dev.
struct Counters {
  uint64_t rxBytes = 0, rxPackets = 0, txBytes = 0, txPackets = 0;
};

Counters Read(const std::string& device) {
  std::ifstream in("/proc/self/net/dev");
  std::string line;
  Counters c;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(' '));
    if (name != device) continue;
    std::istringstream f(line.substr(colon + 1));
    uint64_t skip = 0;
    f >> c.rxBytes >> c.rxPackets;
    for (int i = 0; i < 6; ++i) f >> skip;
    f >> c.txBytes >> c.txPackets;
  }
  return c;
}

// UDP datagrams the kernel dropped for full receive buffers, in the namespace of `pid`.
uint64_t ReceiveBufferDrops(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/net/snmp");
  std::string header, values;
  while (std::getline(in, header) && std::getline(in, values)) {
    if (header.rfind("Udp:", 0) != 0) continue;
    std::istringstream h(header), v(values);
    std::string name, value;
    while (h >> name && v >> value)
      if (name == "RcvbufErrors") return std::stoull(value);
  }
  return 0;
}

// A port of 0 means the target did not start, and callers test that; a pid of 0 or below means
// there is no process to stop.
struct Target {
  pid_t pid = 0;
  uint16_t port = 0;
};

// Runs `argv` (in the servers' namespace when there is one) with its standard output on a pipe;
// returns the pid and the read end.
pid_t Spawn(const Network& n, std::vector<std::string> args, int* out) {
  if (n.isolated) args.insert(args.begin(), {"/usr/sbin/ip", "netns", "exec", n.name});
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  *out = pipeFds[0];
  return pid;
}

// The first line of pitlane-server is "pitlane-server: listening on HOST:PORT".
Target StartServer(const Network& n, const std::string& program, int players, int tickRate,
                   const std::string& redisSocket) {
  Target t;
  std::vector<std::string> args = {program, "--host", n.serverIp, "--port", "0", "--max-peers",
                                   std::to_string(std::min(4095, players + 64)), "--max-rooms",
                                   std::to_string(players + 64), "--max-links-per-address", "0",
                                   "--max-half-open-per-address", "0", "--tick-rate", std::to_string(tickRate)};
  if (!redisSocket.empty()) args.insert(args.end(), {"--directory", "unix://" + redisSocket});
  int out = -1;
  t.pid = Spawn(n, args, &out);
  std::string line;
  pollfd p{out, POLLIN, 0};
  while (t.pid && line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    char c[256];
    ssize_t got = read(out, c, sizeof c);
    if (got <= 0) break;
    line.append(c, static_cast<size_t>(got));
  }
  close(out);
  auto colon = line.substr(0, line.find('\n')).rfind(':');
  if (colon != std::string::npos) t.port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
  return t;
}

Target StartRelay(const Network& n, int roomSize, int players) {
  Target t;
  int out[2];
  if (pipe(out) != 0) return t;
  t.pid = fork();
  if (t.pid == 0) {
    close(out[0]);
    if (n.isolated) {
      int ns = open(("/run/netns/" + n.name).c_str(), O_RDONLY | O_CLOEXEC);
      if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(2);
    }
    _exit(RunPlainRelay(n.serverIp, roomSize, std::min(4095, players + 64), out[1]));
  }
  close(out[1]);
  if (read(out[0], &t.port, sizeof t.port) != sizeof t.port) t.port = 0;
  close(out[0]);
  return t;
}

// A private Redis on a Unix socket in a temporary folder, for servers that share a lobby.
struct Redis {
  pid_t pid = 0;
  std::filesystem::path folder;
  std::string socket;
};

Redis StartRedis(const Network& n) {
  Redis r;
  char pattern[] = "/tmp/pl-loadgen-XXXXXX";
  if (!mkdtemp(pattern)) return r;
  r.folder = pattern;
  r.socket = (r.folder / "redis.sock").string();
  int out = -1;
  r.pid = Spawn(n, {"/usr/bin/redis-server", "--port", "0", "--unixsocket", r.socket, "--save", "", "--appendonly",
                    "no", "--dir", r.folder.string()},
                &out);
  for (int i = 0; i < 200 && !std::filesystem::exists(r.socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (out >= 0) {
    // Its log goes nowhere; a full pipe must not stop it.
    fcntl(out, F_SETFL, O_NONBLOCK);
    std::thread([out] {
      char c[4096];
      while (read(out, c, sizeof c) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      close(out);
    }).detach();
  }
  return r;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// CPU seconds (user + system) the process has used: each thread's time on a CPU as the
// scheduler counts it, in nanoseconds (/proc/stat's clock ticks would cut a 2 s window of a
// server using a fiftieth of a core into four steps).
double CpuSeconds(pid_t pid) {
  double sum = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    uint64_t ns = 0;
    if (in >> ns) sum += static_cast<double>(ns) * 1e-9;
  }
  return sum;
}

// Takes the sample at the rank rounded down, without interpolating: for 200 samples and q 0.99,
// 0.99 * 199 = 197.01 picks index 197. It reorders the vector, which callers must not mind.
double Percentile(std::vector<float>& v, double q) {
  if (v.empty()) return 0;
  auto k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

struct Result {
  std::string name;
  int players = 0;
  int servers = 1;
  uint64_t inRoom = 0, linksLost = 0;
  double cores = 0;  // server CPU over the window, every server process summed
  double meanRoom = 0;
  double delivered = 0;  // received / owed, 0..1
  double p50 = 0, p99 = 0, tickP50 = 0, tickP99 = 0;
  double downBytes = 0, upBytes = 0;  // on the wire (frames through the interface) a state
  double downDatagrams = 0;  // datagrams through the interface to the players, a player a second
  uint64_t received = 0, sent = 0, owed = 0, kernelDrops = 0, generatorDrops = 0;
  double load = 0;  // the machine's load average when the window closed
  bool met = false;
};

struct Options {
  int players = 200;
  int roomSize = 10;
  double seconds = 5;
  double warmup = 1.5;
  int threads = 0;  // 0: one for every 1,250 players, at least 4
  int servers = 1;
  double rate = 10;
  int tickRate = 20;
  bool isolate = true;
  bool datagrams = true;
  bool paced = true;
  bool wakeOnDatagram = false;
  std::string server = PITLANE_SERVER_PROGRAM;
  std::string only;  // "relay", "plain", "snapshots" or empty for all three
};

constexpr double kDeliveredGoal = 0.99;
constexpr double kLatencyGoalMs = 2.0;

Result Measure(const Options& o, const Network& n, const std::string& name, const std::vector<Target>& targets,
               bool snapshots) {
  Result r;
  r.name = name;
  r.players = o.players;
  r.servers = static_cast<int>(targets.size());
  std::atomic<LoadPhase> phase{LoadPhase::Joining};
  std::atomic<int> joined{0};
  std::vector<std::thread> threads;
  int threadCount = o.threads > 0 ? o.threads : std::max(4, (o.players + 1249) / 1250);
  std::vector<LoadTally> tallies(static_cast<size_t>(threadCount));
  int per = (o.players + threadCount - 1) / threadCount;
  for (int t = 0; t < threadCount; ++t) {
    LoadPlan plan;
    for (const Target& target : targets) plan.servers.emplace_back(n.serverIp, target.port);
    plan.firstPlayer = t * per;
    plan.players = std::max(0, std::min(per, o.players - t * per));
    plan.roomSize = o.roomSize;
    plan.statesPerSecond = o.rate;
    plan.snapshots = snapshots;
    plan.datagrams = o.datagrams;
    plan.paced = o.paced;
    plan.wakeOnDatagram = o.wakeOnDatagram;
    threads.emplace_back([&, plan, t] { tallies[static_cast<size_t>(t)] = RunLoadPlayers(plan, phase, joined); });
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (joined.load() < o.players && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  phase = LoadPhase::Warming;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  auto cpu = [&] {
    double sum = 0;
    for (const Target& t : targets) sum += CpuSeconds(t.pid);
    return sum;
  };
  auto drops = [&] { return targets.empty() ? 0 : ReceiveBufferDrops(targets[0].pid); };
  double cpu0 = cpu();
  uint64_t drops0 = drops();
  uint64_t mine0 = ReceiveBufferDrops(getpid());
  Counters wire0 = Read(n.device);
  auto t0 = std::chrono::steady_clock::now();
  phase = LoadPhase::Measuring;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  phase = LoadPhase::Done;
  double cpu1 = cpu();
  Counters wire1 = Read(n.device);
  r.kernelDrops = drops() - drops0;
  r.generatorDrops = ReceiveBufferDrops(getpid()) - mine0;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.load = LoadAverage();
  for (auto& t : threads) t.join();

  std::vector<float> latency, afterTick;
  uint64_t mates = 0;
  for (LoadTally& t : tallies) {
    r.inRoom += t.inRoom;
    r.linksLost += t.linksLost;
    r.received += t.statesReceived;
    r.sent += t.statesSent;
    r.owed += t.statesOwed;
    mates += t.roomMates;
    latency.insert(latency.end(), t.latencyMs.begin(), t.latencyMs.end());
    afterTick.insert(afterTick.end(), t.afterTickMs.begin(), t.afterTickMs.end());
  }
  r.cores = (cpu1 - cpu0) / wall;
  r.meanRoom = r.inRoom ? 1.0 + static_cast<double>(mates) / static_cast<double>(r.inRoom) : 0;
  r.delivered = r.owed ? std::min(1.0, static_cast<double>(r.received) / static_cast<double>(r.owed)) : 0;
  r.p50 = Percentile(latency, 0.5);
  r.p99 = Percentile(latency, 0.99);
  r.tickP50 = Percentile(afterTick, 0.5);
  r.tickP99 = Percentile(afterTick, 0.99);
  // On loopback both ways share one counter; the veth pair tells them apart.
  double down = static_cast<double>(wire1.rxBytes - wire0.rxBytes);
  double up = static_cast<double>(wire1.txBytes - wire0.txBytes);
  r.downBytes = r.received ? down / static_cast<double>(r.received) : 0;
  r.upBytes = r.sent ? up / static_cast<double>(r.sent) : 0;
  r.downDatagrams = static_cast<double>(wire1.rxPackets - wire0.rxPackets) / wall / std::max(1, o.players);
  double latencyMs = snapshots ? r.tickP99 : r.p99;
  r.met = r.inRoom == static_cast<uint64_t>(o.players) && r.delivered >= kDeliveredGoal && latencyMs <= kLatencyGoalMs;
  return r;
}

void Print(const Result& r, bool isolated) {
  double perCore = r.cores > 0 ? r.players / r.cores : 0;
  std::printf(
      "%-10s players %d on %d server%s (in rooms %llu, links lost %llu, mean room %.1f)  delivered %.2f %%  server CPU %.3f cores, "
      "%.0f players a core\n"
      "           end to end p50 %.2f ms p99 %.2f ms",
      r.name.c_str(), r.players, r.servers, r.servers == 1 ? "" : "s", static_cast<unsigned long long>(r.inRoom),
      static_cast<unsigned long long>(r.linksLost), r.meanRoom, r.delivered * 100, r.cores, perCore, r.p50, r.p99);
  if (r.tickP99 > 0) std::printf("  after the tick p50 %.2f ms p99 %.2f ms", r.tickP50, r.tickP99);
  std::printf("\n           on the wire a state: down %.1f B%s (%.1f datagrams down a player a second)  states sent %llu owed %llu received %llu  "
              "receive buffer drops: server side %llu, players' side %llu  load %.1f  %s\n",
              r.downBytes, isolated ? (", up " + std::to_string(r.upBytes).substr(0, 5) + " B").c_str() : " (both ways)",
              r.downDatagrams,
              static_cast<unsigned long long>(r.sent), static_cast<unsigned long long>(r.owed),
              static_cast<unsigned long long>(r.received), static_cast<unsigned long long>(r.kernelDrops),
              static_cast<unsigned long long>(r.generatorDrops), r.load,
              r.met ? "met" : "NOT met");
  std::fflush(stdout);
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
  app.add_option("--players", o.players, "Simulated players")->check(CLI::Range(2, 40000))->capture_default_str();
  app.add_option("--room-size", o.roomSize, "Seats of each room")->check(CLI::Range(2, 32))->capture_default_str();
  app.add_option("--seconds", o.seconds, "Length of the measured window")->check(CLI::Range(0.5, 600.0))->capture_default_str();
  app.add_option("--threads", o.threads, "Threads of simulated players (0: one for 1,250 players, at least 4)")
      ->check(CLI::Range(0, 128))
      ->capture_default_str();
  app.add_option("--servers", o.servers, "Server processes sharing one Redis lobby (more than 1: the snapshot target only)")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--rate", o.rate, "Car states a second per player")->check(CLI::Range(1.0, 60.0))->capture_default_str();
  app.add_option("--tick-rate", o.tickRate, "The server's snapshot ticks a second")->check(CLI::Range(1, 60))->capture_default_str();
  app.add_option("--server", o.server, "The pitlane-server program")->capture_default_str();
  app.add_option("--only", o.only, "relay, plain (the server, one State per state) or snapshots")
      ->check(CLI::IsMember({"relay", "plain", "snapshots"}));
  app.add_flag("!--no-netns", o.isolate, "Measure on loopback instead of a network namespace of the run's own");
  app.add_flag("!--no-datagrams", o.datagrams, "Snapshot players take their snapshots on the link, one send each");
  app.add_flag("!--no-pacing", o.paced, "Snapshot players send their car states when due, not timed to meet the ticks");
  app.add_flag("--wake-on-datagram", o.wakeOnDatagram,
               "Players wait on their sockets, woken by each datagram (the sender pays the wake-up), "
               "instead of looking every millisecond");
  CLI11_PARSE(app, argc, argv);
  if (o.servers > 1 && o.only.empty()) o.only = "snapshots";
  signal(SIGPIPE, SIG_IGN);

  // Before any thread: a namespace is a thread's, and the threads made later inherit it.
  Network net;
  if (o.isolate && !Isolate(net) && geteuid() == 0)
    std::fprintf(stderr, "pitlane-loadgen: no network namespace; bytes on the wire count both ways\n");
  enet_initialize();

  std::vector<Result> results;
  if (o.only.empty() || o.only == "relay") {
    Target relay = StartRelay(net, o.roomSize, o.players);
    if (!relay.port) return TearDown(net), std::fprintf(stderr, "pitlane-loadgen: the plain relay did not start\n"), 2;
    results.push_back(Measure(o, net, "relay", {relay}, false));
    Stop(relay.pid);
    Print(results.back(), net.isolated);
  }
  for (bool snapshots : {false, true}) {
    std::string name = snapshots ? "snapshots" : "plain";
    if (!o.only.empty() && o.only != name) continue;
    Redis redis;
    if (o.servers > 1) {
      redis = StartRedis(net);
      if (!redis.pid) return TearDown(net), std::fprintf(stderr, "pitlane-loadgen: redis-server did not start\n"), 2;
    }
    int perServer = (o.players + o.servers - 1) / o.servers;
    std::vector<Target> servers;
    for (int i = 0; i < o.servers; ++i) {
      servers.push_back(StartServer(net, o.server, perServer, o.tickRate, redis.socket));
      if (!servers.back().port) {
        for (const Target& t : servers) Stop(t.pid);
        Stop(redis.pid);
        TearDown(net);
        return std::fprintf(stderr, "pitlane-loadgen: %s did not start\n", o.server.c_str()), 2;
      }
    }
    results.push_back(Measure(o, net, name, servers, snapshots));
    for (const Target& t : servers) Stop(t.pid);
    Stop(redis.pid);
    if (!redis.folder.empty()) std::filesystem::remove_all(redis.folder);
    Print(results.back(), net.isolated);
  }
  TearDown(net);

  const Result* relay = nullptr;
  for (const Result& r : results)
    if (r.name == "relay") relay = &r;
  std::string n = std::to_string(o.players) + " players" +
                  (o.servers > 1 ? ", " + std::to_string(o.servers) + " servers" : std::string());
  // A players-a-core figure counts only where the states arrive: one that delivers less than
  // 99 % has no players a core to speak of.
  auto perCore = [](const Result& r) { return r.cores > 0 && r.delivered >= kDeliveredGoal ? r.players / r.cores : 0.0; };
  for (const Result& r : results) {
    std::string what = r.name == "relay" ? "plain relay" : r.name == "snapshots" ? "server, snapshots" : "server, one state a message";
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": delivered (" + n + ")", .value = r.delivered * 100,
            .unit = "%", .baseline = 0, .baselineName = "", .goal = Goal::ValueAtLeast(kDeliveredGoal * 100), .configuration = ""});
    if (r.name == "relay") continue;
    // Five times the relay's players a core, at 99 % delivered and the latency goal both: 0 when
    // either is missed (the result line above gives the CPU figure all the same).
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": players a core at 99 % delivered and p99 under 2 ms (" + n + ")",
            .value = r.met ? perCore(r) : 0.0, .unit = "players", .baseline = relay ? perCore(*relay) : 0,
            .baselineName = "plain relay", .goal = r.name == "snapshots" ? Goal::RatioAtLeast(5) : Goal{}, .configuration = ""});
    std::string latency = r.name == "snapshots" ? ": p99 after the tick (" : ": p99 end to end (";
    Report({.benchmark = "pitlane-loadgen", .measure = what + latency + n + ")",
            .value = r.name == "snapshots" ? r.tickP99 : r.p99, .unit = "ms", .baseline = relay ? relay->p99 : 0,
            .baselineName = "plain relay, p99 end to end", .goal = Goal::ValueAtMost(kLatencyGoalMs), .configuration = ""});
    Report({.benchmark = "pitlane-loadgen", .measure = what + ": bytes on the wire a car state, down (" + n + ")",
            .value = r.downBytes, .unit = "B", .baseline = relay ? relay->downBytes : 0,
            .baselineName = "plain relay", .goal = r.name == "snapshots" ? Goal::ValueAtMost(48) : Goal{}, .configuration = ""});
  }
  return 0;
}
