#include "app/core/HeadlessDemo.h"

#include <cctype>
#include <sstream>

#include "app/core/Automation.h"
#include "platform/engine/Log.h"
#include "racing/RaceClock.h"

namespace pl {
namespace {

using json = nlohmann::json;

constexpr const char* kRaceScene = "WinterCircuit";
// Game seconds between looks at the race, well under a lap; the race manager keeps the times of
// the lap closed last, so each is told as it was, not as the clock stood at the look.
constexpr int kRaceStepSeconds = 1;
// With a look every 5 seconds, this allows 120 looks before the demo gives up.
constexpr int kRaceLimitSeconds = 600;

// The number in a label such as "Laps: 2 / 3" or "12,500": its digits, or -1 when it has none.
long DigitsOf(const std::string& text, size_t from = 0) {
  // Text before the first digit is skipped, commas and dots inside the number are dropped, and
  // anything else ends it. "Laps: 2 / 3" stops at the space after the 2 and gives 2; "12,500"
  // gives 12500.
  std::string digits;
  for (size_t i = from; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
    else if (!digits.empty() && text[i] != ',' && text[i] != '.') break;
  }
  return digits.empty() ? -1 : std::stol(digits);
}

// What a HUD label says after its caption: "Race Time: 1:16:235" gives "1:16:235".
std::string ValueOf(const std::string& label) {
  // Looks for a colon with a space after it, so the colons inside a time don't count. A label
  // without a caption comes back whole.
  size_t colon = label.find(": ");
  return colon == std::string::npos ? label : label.substr(colon + 2);
}

}  // namespace

HeadlessDemo::HeadlessDemo(Automation& automation, std::ostringstream& results, std::ostream& story)
    : automation_(automation), results_(results), story_(story) {
  Log::SetStderr(false);
  // The sink holds this object's pointer, so the destructor must remove it before the object goes.
  sink_ = Log::AddSink([this](const LogLine& line) {
    if (line.level != LogLevel::Info) story_ << "  (" << LogLevelName(line.level) << ": " << line.text << ")\n";
  });
}

HeadlessDemo::~HeadlessDemo() {
  Log::RemoveSink(sink_);
  Log::SetStderr(true);
}

json HeadlessDemo::Do(const std::string& command) {
  // Emptied first so that the text read below comes from this command alone. It works only if the
  // automation writes to this same stream.
  results_.str({});
  automation_.Execute(command);
  std::string out = results_.str();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // A command may print several lines; the last one is taken as its answer.
  size_t last = out.rfind('\n');
  // The final false turns off exceptions: text that isn't JSON, or no text at all, gives a
  // discarded value, which becomes an "error" answer that Fail can report.
  json answer = json::parse(last == std::string::npos ? out : out.substr(last + 1), nullptr, false);
  if (answer.is_discarded()) return {{"error", "no answer to '" + command + "'"}};
  return answer;
}

// An answer without a "text" member reads as an empty string, so a missing label leaves a gap in
// the story and doesn't stop the demo.
std::string HeadlessDemo::Text(const std::string& path) {
  json answer = Do("text " + path);
  return answer.value("text", std::string{});
}

// Reads the amount from the label on screen; -1 when the label shows no number.
long HeadlessDemo::Money() { return DigitsOf(Text("Money")); }

void HeadlessDemo::Say(const std::string& line) { story_ << "  " << line << "\n" << std::flush; }

bool HeadlessDemo::Fail(const std::string& step, const json& answer) {
  if (!answer.contains("error")) return false;
  story_ << "demo: " << step << " failed: " << answer["error"].get<std::string>() << "\n";
  return true;
}

int HeadlessDemo::Run() {
  story_ << "Pitlane demo (no window): a short session played by a script, in a temporary data folder.\n";
  json scene = Do("scene");
  if (Fail("opening the garage", scene)) return 1;
  Do("frames 30");
  Say("Garage opened, " + Text("Money") + " coins in the wallet.");

  long before = Money();
  if (Fail("opening the daily bonus", Do("press DailyButton"))) return 1;
  Do("frames 2");
  if (Fail("claiming the daily bonus", Do("press DailySlot1Claim"))) return 1;
  Do("frames 2");
  Say("Daily reward claimed: +" + std::to_string(Money() - before) + " coins (day one of ten).");

  before = Money();
  Do("press RightArrow");
  Do("frames 2");
  std::string price = Text("CarPrice");
  std::string name = Text("CarName");
  std::string family = Text("CarFamily");
  for (char& c : family) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (Fail("buying a car", Do("press BuyButton"))) return 1;
  Do("frames 2");
  Say("Bought the " + (name.empty() ? std::string("next car") : name) + (family.empty() ? "" : " (" + family + ")") +
      " for " + price + ", " + Text("CarMaxSpeed") + " and " + Text("CarWhp") + ": " + Text("Money") +
      " coins left.");

  before = Money();
  Do("press EngineButton");
  Do("frames 2");
  if (Fail("tuning the car", Do("press SpeedBuyButton"))) return 1;
  Do("frames 2");
  Say("Tuned its top speed to " + Text("StageSpeed") + " for " + std::to_string(before - Money()) + " coins.");
  long afterShopping = Money();

  if (Fail("starting the race", Do(std::string("call GarageController load_scene ") + kRaceScene))) return 1;
  for (int waited = 0; waited < 30 && Do("scene").value("scene", std::string{}) != kRaceScene; ++waited)
    Do("wait 0.5");
  Do("frames 2");
  if (Fail("handing the car to the computer driver", Do("call SpawnSinglePlayer Autopilot"))) return 1;
  Say("Circuit race on the winter circuit: three laps against the computer car, the player's car driven by the "
      "computer driver.");
  long lap = 0;
  bool finished = false;
  auto seconds = [this](const char* operation) {
    return Do(std::string("call RaceManager ") + operation).value("value", 0.0f);
  };
  for (int t = 0; t < kRaceLimitSeconds && !finished; t += kRaceStepSeconds) {
    Do("wait " + std::to_string(kRaceStepSeconds));
    std::string laps = Text("LapsText");
    long now = DigitsOf(laps);
    if (now > lap) {
      lap = now;
      Say("  lap " + ValueOf(laps) + " done at " + RaceClock::Text(seconds("GetLastLapClosedAt")) + " in " +
          RaceClock::Text(seconds("GetLastLapTime")) + ", position " + ValueOf(Text("PositionText")) +
          ", best lap " + ValueOf(Text("BestLapText")));
    }
    finished = Do("active RaceAgainButton").value("active", false);
  }
  if (!finished) {
    story_ << "demo: the race did not finish within " << kRaceLimitSeconds << " s of game time\n";
    return 1;
  }
  Say("Finished in position " + ValueOf(Text("PositionText")) + " after " + ValueOf(Text("RaceTimeText")) + ".");

  if (Fail("going back to the garage", Do("call SpawnSinglePlayer load_scene Garage"))) return 1;
  for (int waited = 0; waited < 30 && Do("scene").value("scene", std::string{}) != "Garage"; ++waited)
    Do("wait 0.5");
  Do("frames 30");
  Say("Back in the garage: the race paid " + std::to_string(Money() - afterShopping) + " coins; " + Text("Money") +
      " in the wallet.");

  story_ << "Next: run `make play` on a desktop for the game in a window (the mouse is your finger),\n"
            "`build/src/app/pitlane --help` for the options, and README.md for how to play.\n";
  return 0;
}

}  // namespace pl
