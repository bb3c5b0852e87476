#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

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
    int status = -1;
    std::vector<std::string> out;
    std::string err;
  };

  Result Run(const std::string& args, const std::string& script) {
    std::string command = std::string("'") + PITLANE_BINARY + "' --data-dir '" + (dir_ / "data").string() + "' " +
                          args + " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    Result r;
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return r;
    fputs(script.c_str(), pipe);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(ReadFile(dir_ / "out"));
    for (std::string line; std::getline(out, line);) r.out.push_back(line);
    r.err = ReadFile(dir_ / "err");
    return r;
  }

  pl::test::TempDir tmp_;
  fs::path dir_;
};

TEST_F(PitlaneProgram, AnswersScriptOnStdinAndKeepsPrefsInTheDataFolder) {
  ASSERT_FALSE(dir_.empty());
  Result first = Run("--headless --scene Lobby --seed 7 --script -",
                     "scene\nsetpref int laps 3\nframes 2\nquit\nscene\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, (std::vector<std::string>{R"({"scene":"Lobby"})", R"({"ok":true})",
                                                 R"({"frames":2,"time":0.033333})", R"({"ok":true})"}));

  Result second = Run("--headless --script -", "scene\npref int laps\nfly\nscene\n");
  EXPECT_EQ(second.status, 1);
  ASSERT_EQ(second.out.size(), 3u) << second.err;
  EXPECT_EQ(second.out[0], R"({"scene":"Garage"})") << "a fresh start opens the garage";
  EXPECT_EQ(second.out[1], R"({"key":"laps","type":"int","value":3})");
  EXPECT_THAT(second.out[2], ::testing::HasSubstr("unknown command 'fly'"));
}

TEST_F(PitlaneProgram, BadStoreFileStopsWithCode2AndStaysUntouched) {
  ASSERT_FALSE(dir_.empty());
  fs::create_directories(dir_ / "data");
  const std::string garbage = "these are not the bytes of a database\n";
  std::ofstream(dir_ / "data" / "progress.db", std::ios::binary) << garbage;

  Result r = Run("--headless --script -", "scene\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_THAT(r.err, ::testing::HasSubstr("progress.db"));
  EXPECT_EQ(ReadFile(dir_ / "data" / "progress.db"), garbage);
}

}  // namespace
