#pragma once

#include <iosfwd>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace pl {

class Automation;

// The demo that runs when there is no window: it plays the game through the automation
// interface, as a player would, and tells each step in one short line: the garage, the daily
// reward, a car bought and tuned, a circuit race driven by the computer driver, the money it
// paid, and back in the garage. Engine log lines are muted while it runs; warnings and errors
// still reach `story` so that nothing goes unseen.
class HeadlessDemo {
 public:
  // Mutes the engine's log on stderr from here on; call before the first scene starts.
  HeadlessDemo(Automation& automation, std::ostringstream& results, std::ostream& story);
  ~HeadlessDemo();
  HeadlessDemo(const HeadlessDemo&) = delete;
  HeadlessDemo& operator=(const HeadlessDemo&) = delete;

  // Exit code: 0, or 1 when a step failed (the line says which).
  int Run();

 private:
  // Runs one command; its JSON answer, or an "error" member when it failed.
  nlohmann::json Do(const std::string& command);
  std::string Text(const std::string& path);
  long Money();
  void Say(const std::string& line);
  bool Fail(const std::string& step, const nlohmann::json& answer);

  Automation& automation_;
  std::ostringstream& results_;
  std::ostream& story_;
  int sink_ = 0;
};

}  // namespace pl
