#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/ColorValue.h"
#include "platform/store/MemoryStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string,
// so a missing output file looks like no output.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the real program in a fresh data folder, its script written through a pipe.
class PitlaneProgram : public ::testing::Test {
 protected:
  PitlaneProgram() : tmp_("pl_app"), dir_(tmp_.Path()) {}

  struct Result {
    // Stays -1 if the shell can't be started, so it can't be mistaken for an exit code.
    int status = -1;
    std::vector<std::string> out;
    std::string err;
  };

  // Runs the program with `args` in the test's data folder, `script` on its standard input.
  Result Run(const std::string& args, const std::string& script) {
    return RunCommand("'" + std::string(PITLANE_BINARY) + "' --data-dir '" + (dir_ / "data").string() + "' " + args,
                      script);
  }
  // Runs the program as a player would start it, with no display and the test's folder as home.
  Result RunAsPlayer(const std::string& args) {
    return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u PITLANE_DATA_DIR HOME='" + dir_.string() +
                          "' XDG_DATA_HOME='" + (dir_ / "share").string() + "' TMPDIR='" + (dir_ / "tmp").string() +
                          "' '" + PITLANE_BINARY + "' " + args,
                      "");
  }
  // The pipe serves standard input only, so both outputs go to files. The program can then print
  // any amount while the script is still being written, without either side blocking.
  Result RunCommand(const std::string& program, const std::string& script) {
    std::string command = program + " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    Result r;
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return r;
    fputs(script.c_str(), pipe);
    // Closes the script's end, which the program sees as end of file, and waits for the exit. The
    // output files are complete only after this.
    int status = pclose(pipe);
    // Keeps the exit code, or gives -1 when the shell did not exit normally.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(ReadFile(dir_ / "out"));
    for (std::string line; std::getline(out, line);) r.out.push_back(line);
    r.err = ReadFile(dir_ / "err");
    return r;
  }

  // Must stay before `dir_`, which is initialised from it.
  pl::test::TempDir tmp_;
  fs::path dir_;
};

// The program on the other end of two pipes, as a driving script sees it: one command out,
// one JSON line back.
class ScriptSession {
 public:
  // The first argument is the program's path. One pipe carries commands to the child's standard
  // input, the other its answers from standard output.
  explicit ScriptSession(const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      int quiet = open("/dev/null", O_WRONLY);  // the game's log lines
      if (quiet >= 0) dup2(quiet, 2);
      // The copies on 0 and 1 are enough. If the child kept the writing end of its own input, it
      // would not see end of file when the parent closes its side.
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv fails. Unlike exit, _exit skips the exit handlers and buffered
      // output that the child copied from the test process.
      _exit(127);
    }
    // The parent drops the ends the child uses. If it kept the writing end of the answers, reading
    // would block instead of ending once the program has gone.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  // The pipes are closed before the wait: a program still reading its script then gets end of file
  // and can finish, whereas waiting first could block for good.
  ~ScriptSession() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // Sends one command and returns its answer (null once the program has gone).
  nlohmann::json Ask(const std::string& command) {
    if (!in_ || !out_) return nullptr;
    fputs((command + "\n").c_str(), in_);
    // Without the flush the command could stay in the buffer while both processes wait for each
    // other.
    fflush(in_);
    // An answer has to fit in 8191 characters, newline included.
    char line[8192];
    if (!fgets(line, sizeof line, out_)) return nullptr;
    return nlohmann::json::parse(line, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// A script that sees the circuit only through `pose`: it reads where the computer driver's
// waypoints are, then steers the player's car from its own pose towards the next one.
TEST_F(PitlaneProgram, AScriptDrivesTheWinterCircuitFromThePoseReadOutAlone) {
  const std::vector<std::string> args{PITLANE_BINARY, "--headless", "--data-dir", (dir_ / "data").string(),
                                      "--script", "-"};
  const std::string car = "\"Pocket_Drive(Clone)\"";
  // A first run learns the waypoints; asking for one past the last ends it with an error.
  std::vector<std::pair<float, float>> points;
  {
    // The inner block ends this program before the second one opens the same data folder.
    ScriptSession survey(args);
    survey.Ask("load WinterCircuit");
    for (int i = 0;; ++i) {
      nlohmann::json p = survey.Ask("pose AIWaypoints/Waypoint" + std::to_string(i));
      // The error for the first missing waypoint has no "position". A null answer from an ended
      // program also stops the loop.
      if (!p.contains("position")) break;
      points.emplace_back(p["position"][0].get<float>(), p["position"][2].get<float>());
    }
  }
  ScriptSession game(args);
  ASSERT_EQ(game.Ask("load WinterCircuit")["ok"], true);
  game.Ask("frames 1");
  ASSERT_GT(points.size(), 10u);
  // Hands the controls to the script, so the steering and gas set below come from the calls.
  ASSERT_EQ(game.Ask("call " + car + " SetExternalController true")["ok"], true);
  size_t next = 0;
  int passed = 0;
  bool finished = false;
  // The limit is 6000 steps of 6 frames, 36000 frames in total, or ten minutes of game time at 60
  // frames a second.
  for (int step = 0; step < 6000 && !finished; ++step) {
    nlohmann::json pose = game.Ask("pose " + car);
    ASSERT_TRUE(pose.contains("velocity")) << pose.dump();
    float x = pose["position"][0], z = pose["position"][2];
    float heading = pose["euler"][1].get<float>() * 3.14159265f / 180.0f;
    // The factor 3.6 turns metres per second into km/h, the unit of the limit of 90 below.
    float speed = std::hypot(pose["velocity"][0].get<float>(), pose["velocity"][2].get<float>()) * 3.6f;
    // Coming within 14 units counts as passing, so the car needn't hit the point itself. The
    // modulo leads from the last waypoint back to the first for the next lap.
    if (std::hypot(points[next].first - x, points[next].second - z) < 14.0f) {
      next = (next + 1) % points.size();
      ++passed;
    }
    float dx = points[next].first - x, dz = points[next].second - z;
    // Heading 0 faces +z and grows turning right (towards +x).
    float turn = std::atan2(dx, dz) - heading;
    // Brings the angle into the range from -180° to 180°. With heading 350° and target 10° the
    // difference is -340°, which becomes 20°: a small right turn instead of almost a full circle
    // to the left.
    turn = std::atan2(std::sin(turn), std::cos(turn));
    // Full lock is reached at 0.4 radians, about 23°, since 0.4 * 2.5 = 1.
    float steer = std::clamp(turn * 2.5f, -1.0f, 1.0f);
    game.Ask("call " + car + " SetSteer " + std::to_string(steer));
    game.Ask("call " + car + " SetGas " + std::string(speed < 90.0f ? "1" : "0"));
    game.Ask("frames 6");
    // Asked every 50 steps, which is 300 frames or five seconds of game time, to spare round
    // trips.
    if (step % 50 == 0) finished = game.Ask("active EndRacePanel")["active"] == true;
  }
  EXPECT_TRUE(finished) << "passed " << passed << " waypoints of " << points.size() << " a lap";
  // The finish must come from driving: more than three laps' worth of waypoints have to be passed.
  EXPECT_GT(passed, static_cast<int>(points.size()) * 3);
  game.Ask("quit");
}

TEST_F(PitlaneProgram, AnswersScriptOnStdinAndKeepsPrefsInTheDataFolder) {
  ASSERT_FALSE(dir_.empty());
  // Five lines are sent and four answered, because `scene` after `quit` must not run.
  Result first = Run("--headless --scene Lobby --seed 7 --script -",
                     "scene\nsetpref int laps 3\nframes 2\nquit\nscene\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, (std::vector<std::string>{R"({"scene":"Lobby"})", R"({"ok":true})",
                                                 R"({"frames":2,"time":0.033333})", R"({"ok":true})"}));

  // A new process on the same folder must find the stored lap count. The unknown command is
  // answered with an error, ends the run with status 1 and leaves the last line unanswered.
  Result second = Run("--headless --script -", "scene\npref int laps\nfly\nscene\n");
  EXPECT_EQ(second.status, 1);
  ASSERT_EQ(second.out.size(), 3u) << second.err;
  EXPECT_EQ(second.out[0], R"({"scene":"Garage"})") << "a fresh start opens the garage";
  EXPECT_EQ(second.out[1], R"({"key":"laps","type":"int","value":3})");
  EXPECT_THAT(second.out[2], ::testing::HasSubstr("unknown command 'fly'"));
}

TEST_F(PitlaneProgram, TheSteeringModeIsKeptForTheNextLaunch) {
  Result first = Run("--headless --script -", "call SteeringControls SetSteeringMode 2\nframes 2\n");
  ASSERT_EQ(first.status, 0) << first.err;
  Result second = Run("--headless --script -", "call SteeringControls GetSteeringMode\n");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, std::vector<std::string>{R"({"value":2})"});
}

TEST_F(PitlaneProgram, TheDemoTellsItsStoryAndLeavesThePlayersDataAlone) {
  fs::create_directories(dir_ / "tmp");
  Result r = RunAsPlayer("");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string story;
  for (const std::string& line : r.out) story += line + "\n";
  for (const char* step : {"Garage opened", "Daily reward claimed: +500", "Bought the ", "Tuned its top speed",
                           "lap 1 / 3 done", "lap 3 / 3 done", "Finished in position", "Back in the garage: the race paid",
                           "make play"})
    EXPECT_THAT(story, ::testing::HasSubstr(step));
  EXPECT_THAT(story, ::testing::Not(::testing::HasSubstr("[info]")));
  EXPECT_THAT(r.err, ::testing::HasSubstr("running headless, the demo"));

  // Each lap is told with its own time and the race clock as it closed: the laps add up to
  // the race, and the last one closes at the finish.
  auto millis = [](const std::smatch& m, int at) {
    return std::stol(m[at]) * 60000 + std::stol(m[at + 1]) * 1000 + std::stol(m[at + 2]);
  };
  std::regex lapLine(R"(lap \d / 3 done at (\d+):(\d\d):(\d{3}) in (\d+):(\d\d):(\d{3}))");
  std::regex finishLine(R"(Finished in position .* after (\d+):(\d\d):(\d{3}))");
  long lapSum = 0, lastClosedAt = -1, finishedAt = -2;
  int laps = 0;
  for (const std::string& line : r.out) {
    std::smatch m;
    if (std::regex_search(line, m, lapLine)) {
      ++laps;
      lapSum += millis(m, 4);
      lastClosedAt = millis(m, 1);
      EXPECT_NEAR(static_cast<double>(lastClosedAt), static_cast<double>(lapSum), laps) << line;
    } else if (std::regex_search(line, m, finishLine)) {
      finishedAt = millis(m, 1);
    }
  }
  EXPECT_EQ(laps, 3);
  EXPECT_EQ(lastClosedAt, finishedAt);
  EXPECT_FALSE(fs::exists(dir_ / "share" / "pitlane")) << "the demo must not write the player's data folder";
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the demo's own folder is removed at the end";
}

TEST_F(PitlaneProgram, ABadOptionSaysInOneShortLineWhatIsWrongAndWhatIsAllowed) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"--dt abc", "--dt: 'abc' is not a number of seconds: give one above 0"},
                        Case{"--dt 0", "--dt: '0' is not a number of seconds"},
                        Case{"--frames -3", "--frames: '-3' is not a frame count: give a whole number, 0 or more"},
                        Case{"--frames 1.5", "--frames: '1.5' is not a frame count"},
                        Case{"--seed 4294967296", "--seed: '4294967296' is not a seed"},
                        Case{"--window 12x4", "--window: '12x4' is not a size: give WIDTHxHEIGHT in pixels"},
                        Case{"--window wide", "--window: 'wide' is not a size"},
                        Case{"--fly", "--fly"}}) {
    SCOPED_TRACE(c.args);
    Result r = Run(std::string("--headless ") + c.args, "");
    EXPECT_EQ(r.status, 64);
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.says));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_LT(r.err.size(), 160u) << r.err;
  }
}

// The earlier version's session and store (tests/app/earlier_version/): what it stored, keyed and
// typed as it stored it, except the claim time, which is the wall clock's.
nlohmann::json EarlierPrefs(nlohmann::json prefs) {
  prefs.erase("last_rewarded");
  return prefs;
}

// A first launch paints its cars at random, now from the palette of real car colours, so a
// replayed session's first-launch paints differ from the earlier version's; what must hold is
// their stored form: a colour record with every component in [0, 1] and alpha 1.
bool IsStoredOpaqueColour(const std::string& key, const nlohmann::json& record) {
  if (!record.is_object() || record.value("type", "") != "string") return false;
  pl::MemoryStore store;
  store.SetString(key, record.value("value", ""));
  pl::Color c = pl::ReadColor(store, key);
  for (float v : {c.r, c.g, c.b})
    if (!(v >= 0.0f && v <= 1.0f)) return false;
  return c.a == 1.0f;
}

fs::path EarlierVersion() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  // The environment variable wins over the path built into the test, and an empty value counts as
  // unset.
  return fs::path(source && *source ? source : PITLANE_SOURCE_DIR_BUILT) / "tests" / "app" / "earlier_version";
}

TEST_F(PitlaneProgram, AStoreAndAScriptOfTheEarlierVersionStillWork) {
  const nlohmann::json expected =
      EarlierPrefs(nlohmann::json::parse(ReadFile(EarlierVersion() / "prefs.json"))["prefs"]);
  ASSERT_GT(expected.size(), 300u);

  fs::create_directories(dir_ / "data");
  fs::copy_file(EarlierVersion() / "progress.db", dir_ / "data" / "progress.db");
  Result stored = Run("--headless --seed 7 --script -", "prefs\nframes 30\ntext Money\nactive BuyPanel\n");
  ASSERT_EQ(stored.status, 0) << stored.err;
  ASSERT_EQ(stored.out.size(), 4u) << stored.err;
  nlohmann::json read = nlohmann::json::parse(stored.out[0])["prefs"];
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(read[key], value) << key;
  EXPECT_EQ(stored.out[2], R"({"text":"500"})") << "the wallet of the earlier session";
  EXPECT_EQ(stored.out[3], R"({"active":false})") << "the car bought then is owned now";

  fs::remove_all(dir_ / "data");
  Result replayed = Run("--headless --seed 7 --script -", ReadFile(EarlierVersion() / "session.script") + "prefs\n");
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  nlohmann::json now = nlohmann::json::parse(replayed.out.back())["prefs"];
  for (const auto& [key, value] : expected.items()) {
    if (key.rfind("pait_car_", 0) == 0 && now[key] != value) EXPECT_TRUE(IsStoredOpaqueColour(key, now[key])) << key;
    else EXPECT_EQ(now[key], value) << key;
  }
}

TEST_F(PitlaneProgram, BadStoreFileStopsWithCode2AndStaysUntouched) {
  ASSERT_FALSE(dir_.empty());
  fs::create_directories(dir_ / "data");
  const std::string garbage = "these are not the bytes of a database\n";
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the program starts.
  std::ofstream(dir_ / "data" / "progress.db", std::ios::binary) << garbage;

  Result r = Run("--headless --script -", "scene\n");
  EXPECT_EQ(r.status, 2);
  // Not even `scene` is answered, so the run stops before it handles any command.
  EXPECT_TRUE(r.out.empty());
  EXPECT_THAT(r.err, ::testing::HasSubstr("progress.db"));
  EXPECT_EQ(ReadFile(dir_ / "data" / "progress.db"), garbage);
}

}  // namespace

TEST_F(PitlaneProgram, AudioOutWritesTheMixOfTheRunInStepWithGameTime) {
  fs::path wav = dir_ / "mix.wav";
  // 50 frames of 0.02 seconds make one second of game time, however fast the run is. The length of
  // the sound file must follow game time.
  Result r = Run("--headless --scene Quiet --dt 0.02 --frames 50 --audio-out '" + wav.string() + "'", "");
  ASSERT_EQ(r.status, 0) << r.err;
  // A 44-byte header, then one second of 44.1 kHz 16-bit stereo.
  EXPECT_EQ(fs::file_size(wav), 44u + 44100u * 4u);
  EXPECT_EQ(ReadFile(wav).substr(0, 4), "RIFF");

  // The folder doesn't exist. The run must reject the option rather than carry on without a
  // recording.
  Result unwritable = Run("--headless --frames 1 --audio-out '" + (dir_ / "no" / "such" / "x.wav").string() + "'", "");
  EXPECT_EQ(unwritable.status, 64);
  EXPECT_THAT(unwritable.err, ::testing::HasSubstr("--audio-out"));
}
