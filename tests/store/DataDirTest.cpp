/*
 * Checks which environment variable DefaultDataDir takes the data folder from. Each case puts
 * three variables in place, asks for the path, and lets the overrides restore the environment,
 * which the whole process shares.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/store/DataDir.h"

namespace pl {
namespace {

// Sets or clears an environment variable for one scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied before the change, because setenv and unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirTest, ChoosesTheFirstUsableSource) {
  struct Case {
    const char* data_dir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An empty PITLANE_DATA_DIR and an empty or relative XDG_DATA_HOME count as unset, so the next
  // source is tried; with none left the path is empty.
  const Case cases[] = {
      {"/games/pl", "/xdg", "/home/p", "/games/pl"},
      {nullptr, "/xdg", "/home/p", "/xdg/pitlane"},
      {"", "/xdg", "/home/p", "/xdg/pitlane"},
      {nullptr, "relative", "/home/p", "/home/p/.local/share/pitlane"},
      {nullptr, "", "/home/p", "/home/p/.local/share/pitlane"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EnvOverride data_dir("PITLANE_DATA_DIR", c.data_dir);
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected))
        << (c.data_dir ? c.data_dir : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

}  // namespace
}  // namespace pl
