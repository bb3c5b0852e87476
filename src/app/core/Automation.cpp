#include "app/core/Automation.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/core/GameOptions.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/TestStore.h"
#include "platform/store/SettingsStore.h"

namespace pl {

using nlohmann::json;

namespace {

// As maxArgs this lifts the upper limit. The handlers listed with it read their last argument
// through Rest, so names, texts and file paths may hold spaces without quotes.
constexpr size_t kRestOfLine = std::numeric_limits<size_t>::max();

// A command that can't run; its text becomes the {"error":...} line.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// nlohmann reads a list of pairs that each begin with a string as an object, so the doubled braces
// here and in the handlers give {"ok":true} and not an array.
json Ok() { return {{"ok", true}}; }

// A float as JSON with its shortest decimal form (0.1f prints 0.1, not 0.10000000149).
json FloatJson(float f) {
  // JSON has no NaN or infinity, so those print as null.
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  // to_chars gives the shortest text that reads back as the same float, at most about 15
  // characters. Parsing that text as a double, and not widening f itself, is what keeps the extra
  // digits out.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0.0;
  std::from_chars(buf, end, d);
  return d;
}

json ColorJson(Color c) { return json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)}); }

// Adding zero turns a -0 into 0, which a script compares with less surprise.
json VecJson(Vec3 v) { return json::array({FloatJson(v.x + 0.0f), FloatJson(v.y + 0.0f), FloatJson(v.z + 0.0f)}); }

// World position, rotation (x, y, z, w), Euler angles in degrees (0 to 360, applied z, x, y)
// and, with a rigid body on the object, its velocity in m/s.
json PoseJson(GameObject* go) {
  Transform* t = go->transform();
  Quat q = t->rotation();
  json pose = {{"position", VecJson(t->position())},
               {"rotation", json::array({FloatJson(q.x + 0.0f), FloatJson(q.y + 0.0f), FloatJson(q.z + 0.0f), FloatJson(q.w + 0.0f)})},
               {"euler", VecJson(t->eulerAngles())}};
  // Without a body the key is left out altogether, so a script has to test for it.
  if (auto* body = go->GetComponent<Rigidbody>()) pose["velocity"] = VecJson(body->velocity());
  return pose;
}

// Game time to the microsecond: frame steps are floats, so more digits are noise.
double TimeJson(double t) { return std::round(t * 1e6) / 1e6; }

std::optional<int> ToInt(std::string_view s) {
  // from_chars accepts a minus sign but no plus, so the plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text has to be used: "12ab" stops at the a and is refused. ec covers a value too big
  // for an int, and the empty test covers both "" and a lone "+".
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ToFloat(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0.0f;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", which the last test turns away, so callers can compare
  // and scale the result without checking for them.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string IsoLocalTime(WallClock::TimePoint t) {
  // floor rounds down for times before 1970 too, where a plain cast would round towards zero.
  std::time_t s = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[40];
  // The text takes 24 characters with a four-digit year, so the buffer has room to spare; strftime
  // returns 0 if it ever didn't fit, which gives an empty string.
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::string text(buf, n);
  // strftime gives +0100; ISO 8601's extended form wants +01:00.
  if (text.size() >= 5) text.insert(text.size() - 2, ":");
  return text;
}

std::optional<SettingsStore::Type> PrefType(const std::string& name) {
  if (name == "int") return SettingsStore::Type::Int;
  if (name == "float") return SettingsStore::Type::Float;
  if (name == "string") return SettingsStore::Type::String;
  return std::nullopt;
}

// The last line assumes a string: if Value gains another alternative it needs a branch here, or
// std::get throws.
json PrefValueJson(const SettingsStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const float* f = std::get_if<float>(&v)) return FloatJson(*f);
  return std::get<std::string>(v);
}

}  // namespace

// One word of a line. The text has its quotes and escapes resolved, while begin points at the
// opening quote, so the original spelling can still be cut from the line.
struct Automation::Token {
  std::string text;
  size_t begin = 0;  // offset in the line
  // Tells Rest that the text is already decoded, and keeps a first word like "#x" in quotes from
  // being taken for a comment.
  bool quoted = false;
};

// A split line as the handlers see it. Argument numbers leave out the command's name, so in
// `slider A 0.5` argument 0 is A and argument 1 is 0.5.
struct Automation::Command {
  std::string line;
  std::vector<Token> tokens;  // tokens[0] is the command's name

  // Needs at least one token, or the subtraction wraps round to a huge count. Execute returns on
  // blank lines before it asks.
  size_t argCount() const { return tokens.size() - 1; }
  // at() throws std::out_of_range, not CommandError, for a missing argument. The table's minArgs
  // covers the required ones; a handler must test argCount before it reads an optional one.
  const std::string& Arg(size_t i) const { return tokens.at(i + 1).text; }
  // Argument i and everything after it, as written; a single quoted argument is unquoted.
  std::string Rest(size_t i) const {
    const Token& t = tokens.at(i + 1);
    // tokens.size() == i + 2 means that argument i is the last. So `input A "x y"` gives x y, but
    // `input A "x" y` falls through and gives "x" y with its quotes, as written.
    if (t.quoted && tokens.size() == i + 2) return t.text;
    std::string rest = line.substr(t.begin);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
    return rest;
  }
  // The argument is parsed in full or the command fails; `what` begins the error text, so it
  // should read as the subject of a sentence.
  int IntArg(size_t i, const char* what) const {
    auto v = ToInt(Arg(i));
    if (!v) throw CommandError(std::string(what) + " must be a whole number, not '" + Arg(i) + "'");
    return *v;
  }
  float FloatArg(size_t i, const char* what) const {
    auto v = ToFloat(Arg(i));
    if (!v) throw CommandError(std::string(what) + " must be a number, not '" + Arg(i) + "'");
    return *v;
  }
  bool OnOffArg(size_t i) const {
    if (Arg(i) == "on") return true;
    if (Arg(i) == "off") return false;
    throw CommandError("expected on or off, not '" + Arg(i) + "'");
  }
};

// One row of the command table. The two limits count arguments without the name, and usage is the
// text shown when the count is outside them.
struct Automation::CommandInfo {
  const char* name;
  const char* usage;
  size_t minArgs;
  size_t maxArgs;
  Handler run;
};

const std::vector<Automation::CommandInfo>& Automation::Commands() {
  // Built once, on first use. A new command needs a row here and a handler declared in the class.
  // The limits are only the outer bounds: commands with several forms, such as setpref, adnet and
  // services, check the exact count of a form in their handler.
  static const std::vector<CommandInfo> commands{
      {"frames", "frames N", 1, 1, &Automation::Frames},
      {"wait", "wait SECONDS", 1, 1, &Automation::Wait},
      {"scene", "scene", 0, 0, &Automation::Scene},
      {"load", "load NAME", 1, kRestOfLine, &Automation::Load},
      {"press", "press PATH", 1, 1, &Automation::Press},
      {"toggle", "toggle PATH on|off", 2, 2, &Automation::SetToggle},
      {"slider", "slider PATH VALUE", 2, 2, &Automation::SetSlider},
      {"input", "input PATH TEXT", 2, kRestOfLine, &Automation::SetInput},
      {"call", "call PATH OPERATION [ARG]", 2, kRestOfLine, &Automation::Call},
      {"text", "text PATH", 1, 1, &Automation::GetText},
      {"active", "active PATH", 1, 1, &Automation::GetActive},
      {"color", "color PATH", 1, 1, &Automation::GetColor},
      {"pose", "pose PATH", 1, 1, &Automation::GetPose},
      {"value", "value PATH", 1, 1, &Automation::GetValue},
      {"camera", "camera", 0, 0, &Automation::GetCamera},
      {"pref", "pref int|float|string KEY", 2, 2, &Automation::GetPref},
      {"prefs", "prefs", 0, 0, &Automation::GetPrefs},
      {"setpref", "setpref int|float|string KEY VALUE", 3, kRestOfLine, &Automation::SetPref},
      {"log", "log", 0, 0, &Automation::GetLog},
      {"clock", "clock +SECONDS|-SECONDS", 1, 1, &Automation::MoveClock},
      {"pause", "pause on|off", 1, 1, &Automation::Pause},
      {"focus", "focus on|off", 1, 1, &Automation::Focus},
      {"touch", "touch down|move|up X Y [FINGER]", 3, 4, &Automation::TouchEvent},
      {"tap", "tap X Y", 2, 2, &Automation::Tap},
      {"key", "key NAME | key down|up NAME", 1, 2, &Automation::Key},
      {"pad", "pad BUTTON | pad down|up BUTTON | pad AXIS VALUE", 1, 2, &Automation::Pad},
      {"screenshot", "screenshot FILE", 1, kRestOfLine, &Automation::Screenshot},
      {"quit", "quit", 0, 0, &Automation::Quit},
      {"adnet", "adnet fill|showfails|watched UNIT on|off | adnet latency|display MS | adnet load FILE | adnet banners|config", 1, 3, &Automation::AdNetwork},
      {"consent", "consent status 0-3 | consent form|updatefails|loadfails|showfails on|off", 2, 2, &Automation::Consent},
      {"shop", "shop pending|confirm|cancel", 1, 1, &Automation::Shop},
      {"services", "services signin on|off | services screen|close|notifications", 1, 2, &Automation::Services},
  };
  return commands;
}

// The engine and the stream are kept by reference, so both must outlive this object.
Automation::Automation(Engine& engine, std::ostream& out, FrameFn frame)
    : engine_(engine), out_(out), frame_(std::move(frame)) {}

Automation::~Automation() = default;

bool Automation::finished() const { return quit_ || engine_.app().quitRequested(); }

int Automation::Run(std::istream& in) {
  std::string line;
  // finished() is tested before getline, so after a quit no further line is taken from the input,
  // which could otherwise block on a terminal or pipe.
  while (!finished() && std::getline(in, line)) {
    if (!Execute(line)) return kExitCommandFailed;
  }
  return kExitOk;
}

// dump(-1) adds no line breaks, which keeps one reply on one line, and the flush lets a program at
// the other end of a pipe read the reply before it sends its next command.
void Automation::Print(const json& line) {
  // Text from the game may hold broken UTF-8; replace it rather than fail the line.
  out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

bool Automation::Execute(const std::string& raw) {
  std::string line = raw;
  // getline removes only the \n, so a line from a file with Windows line ends still carries its
  // \r.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  try {
    Command c{line, {}};
    for (size_t i = 0; i < line.size();) {
      // isspace is undefined for negative values, and bytes of UTF-8 text are negative where char
      // is signed, hence the cast.
      if (std::isspace(static_cast<unsigned char>(line[i]))) {
        ++i;
        continue;
      }
      // Taken before the quote is skipped, so begin includes it.
      Token t{{}, i, false};
      if (line[i] == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char ch = line[i++];
          if (ch == '"') {
            closed = true;
            break;
          }
          if (ch == '\\' && i < line.size()) ch = line[i++];
          t.text += ch;
        }
        if (!closed) throw CommandError("a quoted argument has no closing '\"'");
      } else {
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
      }
      // A closing quote ends the token even with no space after it, so "a"b makes two tokens. A
      // quote in the middle of a plain word is kept as part of the word.
      c.tokens.push_back(std::move(t));
    }
    // The quoted test has to come before front(): a token written as "" is empty, while an
    // unquoted one has at least one character.
    if (c.tokens.empty() || (!c.tokens[0].quoted && c.tokens[0].text.front() == '#')) return true;

    const std::string& name = c.tokens[0].text;
    for (const CommandInfo& info : Commands()) {
      if (name != info.name) continue;
      if (c.argCount() < info.minArgs || c.argCount() > info.maxArgs)
        throw CommandError(std::string("usage: ") + info.usage);
      // Printing happens after the handler has returned, so a command that throws halfway prints
      // its error line and no result. What it did to the game before the throw stays done.
      Print((this->*info.run)(c));
      return true;
    }
    throw CommandError("unknown command '" + name + "' (see docs/automation.md)");
  } catch (const CommandError& e) {
    // Only CommandError is caught, so a handler must use that type for a failure to show up as an
    // error line.
    Print({{"error", e.what()}});
    return false;
  }
}

GameObject* Automation::ObjectAt(const std::string& path) const {
  // Inactive objects are found as well, so a script can read the text or state of a hidden panel.
  // Handlers that act as a player would add RequireUsable.
  GameObject* go = engine_.FindIncludingInactive(path);
  if (!go)
    throw CommandError("no object '" + path + "': give an object's name or a path of names from a root, like Canvas/Panel/Button");
  return go;
}

// Holds a script to what a player could do, and names the first obstacle it meets: hidden, then
// disabled, then not interactable.
void Automation::RequireUsable(const Selectable& control, const std::string& kind, const std::string& path) const {
  if (!control.gameObject()->activeInHierarchy())
    throw CommandError("the " + kind + " '" + path + "' is inactive, so a player can't reach it: activate it (or its parent) first");
  if (!control.enabled()) throw CommandError("the " + kind + " '" + path + "' is disabled");
  if (!control.interactable) throw CommandError("the " + kind + " '" + path + "' is not interactable");
}

json Automation::RunFrames(int count) {
  int ran = 0;
  // The quit request is tested before each frame, so the reported count can be lower than the one
  // asked for. A count of 0 runs nothing and just reports the time.
  while (ran < count && !engine_.app().quitRequested()) {
    frame_();
    ++ran;
  }
  return {{"frames", ran}, {"time", TimeJson(engine_.time().time())}};
}

json Automation::Frames(const Command& c) {
  int n = c.IntArg(0, "the frame count");
  if (n < 0) throw CommandError("the frame count can't be negative");
  return RunFrames(n);
}

json Automation::Wait(const Command& c) {
  float seconds = c.FloatArg(0, "the time to wait");
  if (seconds < 0.0f) throw CommandError("the time to wait can't be negative");
  // The small allowance absorbs rounding in summed frame steps: for one second from time 0 the
  // limit is 0.999999, so a clock at 0.9999999 counts as there and costs no extra frame. `wait 0`
  // runs no frame.
  double until = engine_.time().time() + seconds - 1e-6;
  int ran = 0;
  while (engine_.time().time() < until && !engine_.app().quitRequested()) {
    // Tested on each round, as any frame may stop the game's time while the wait is under way.
    if (engine_.time().timeScale <= 0.0f)
      throw CommandError("game time is stopped (timeScale 0), so wait would never end: use frames N");
    frame_();
    ++ran;
  }
  return {{"frames", ran}, {"time", TimeJson(engine_.time().time())}};
}

json Automation::Scene(const Command&) { return {{"scene", engine_.scenes().activeSceneName()}}; }

json Automation::Load(const Command& c) {
  std::string name = c.Rest(0);
  if (!engine_.scenes().Has(name)) throw CommandError("no scene named '" + name + "'");
  engine_.scenes().LoadScene(name);
  // The switch happens at the end of a frame; run it so the next command sees the new scene.
  frame_();
  return Ok();
}

json Automation::Press(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  auto* button = go->GetComponent<Button>();
  if (!button) throw CommandError("'" + c.Arg(0) + "' has no Button");
  // Comes before the press so that the error gives the exact reason; the button may still refuse
  // after this, which the next test reports.
  RequireUsable(*button, "button", c.Arg(0));
  if (!button->Press()) throw CommandError("the button '" + c.Arg(0) + "' refused the press");
  return Ok();
}

// Sets the state asked for and does not flip it, so a script needn't know the state beforehand.
json Automation::SetToggle(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  auto* toggle = go->GetComponent<Toggle>();
  if (!toggle) throw CommandError("'" + c.Arg(0) + "' has no Toggle");
  bool on = c.OnOffArg(1);
  RequireUsable(*toggle, "toggle", c.Arg(0));
  toggle->SetIsOn(on);
  return Ok();
}

// The reply doesn't repeat the number; the `value` command reads back what the slider holds.
json Automation::SetSlider(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  auto* slider = go->GetComponent<Slider>();
  if (!slider) throw CommandError("'" + c.Arg(0) + "' has no Slider");
  float value = c.FloatArg(1, "the slider value");
  RequireUsable(*slider, "slider", c.Arg(0));
  slider->SetValue(value);
  return Ok();
}

// The table demands a TEXT argument, so clearing a field is written as `input PATH ""`.
json Automation::SetInput(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  auto* field = go->GetComponent<InputField>();
  if (!field) throw CommandError("'" + c.Arg(0) + "' has no InputField");
  RequireUsable(*field, "input field", c.Arg(0));
  // As a player types the text and confirms it.
  field->SetText(c.Rest(1));
  field->EndEdit();
  return Ok();
}

json Automation::Call(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  const std::string& op = c.Arg(1);
  // Stays unset when no argument was given, which keeps that case apart from an empty string
  // written as "".
  std::optional<std::string> arg;
  if (c.argCount() > 2) arg = c.Rest(2);

  // The lookup is done before the call so that the two failures get different messages: no
  // behaviour has the operation, or it has but the argument doesn't suit. The names gathered on
  // the way go into the first message.
  bool found = false;
  std::string known;
  for (Behaviour* b : go->GetComponents<Behaviour>()) {
    if (engine_.registry().Has(*b, op)) found = true;
    for (const std::string& name : engine_.registry().Operations(b->TypeName()))
      known += (known.empty() ? "" : ", ") + name;
  }
  if (!found)
    throw CommandError("no behaviour on '" + c.Arg(0) + "' has the operation '" + op + "'" +
                       (known.empty() ? std::string(" (it has no bound operations)") : " (it has: " + known + ")"));

  OpValue result;
  if (!engine_.CallOperation(go, op, arg, &result))
    throw CommandError("the operation '" + op + "' can't take the argument '" + arg.value_or("") + "'");
  // An operation without a result answers like other actions, with ok. Floats go through FloatJson
  // for their short form, and other types are stored as they are.
  return std::visit(
      [](const auto& v) -> json {
        using V = std::decay_t<decltype(v)>;
        // if constexpr is needed here, as the lambda is compiled for each alternative and
        // std::monostate has no JSON form for the last branch.
        if constexpr (std::is_same_v<V, std::monostate>) return Ok();
        else if constexpr (std::is_same_v<V, float>) return {{"value", FloatJson(v)}};
        else return {{"value", v}};
      },
      result);
}

json Automation::GetText(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  // On an object with both components, the Text is the one reported.
  if (auto* text = go->GetComponent<Text>()) return {{"text", text->text}};
  if (auto* field = go->GetComponent<InputField>()) return {{"text", field->text()}};
  throw CommandError("'" + c.Arg(0) + "' has no Text or InputField");
}

json Automation::GetActive(const Command& c) { return {{"active", ObjectAt(c.Arg(0))->activeInHierarchy()}}; }

json Automation::GetColor(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  if (auto* graphic = go->GetComponent<Graphic>()) return {{"color", ColorJson(graphic->color)}};
  if (auto* renderer = go->GetComponent<MeshRenderer>()) {
    // The material as drawn: the renderer's own copy once the game has asked for one.
    Material* m = renderer->sharedMaterial();
    // A renderer may have no material, or one whose shader has no such colour, and both are told
    // to the script.
    if (!m || !m->HasProperty("_Color")) throw CommandError("the MeshRenderer of '" + c.Arg(0) + "' has no _Color");
    return {{"color", ColorJson(m->GetColor("_Color"))}};
  }
  throw CommandError("'" + c.Arg(0) + "' has no Image, Text or other graphic, and no MeshRenderer");
}

json Automation::GetPose(const Command& c) { return PoseJson(ObjectAt(c.Arg(0))); }

// The JSON type follows the component: a number for a slider, true or false for a toggle, a string
// for an input field. The first one found in that order answers.
json Automation::GetValue(const Command& c) {
  GameObject* go = ObjectAt(c.Arg(0));
  if (auto* slider = go->GetComponent<Slider>()) return {{"value", FloatJson(slider->value())}};
  if (auto* toggle = go->GetComponent<Toggle>()) return {{"value", toggle->isOn()}};
  if (auto* field = go->GetComponent<InputField>()) return {{"value", field->text()}};
  throw CommandError("'" + c.Arg(0) + "' has no Slider, Toggle or InputField");
}

json Automation::GetCamera(const Command&) {
  Camera* camera = Camera::OnScreen(engine_);
  if (!camera) throw CommandError("no enabled camera draws to the screen");
  json out = PoseJson(camera->gameObject());
  // The script didn't name an object here, so the reply says which camera was chosen.
  out["name"] = camera->gameObject()->name;
  return out;
}

namespace {

// Throws CommandError when there is no store, so it belongs in handlers that Execute runs.
SettingsStore& StoreOf(Engine& engine) {
  auto* store = engine.Service<SettingsStore>();
  if (!store) throw CommandError("this engine has no settings store");
  return *store;
}

SettingsStore::Type TypeArg(const std::string& name) {
  auto type = PrefType(name);
  if (!type) throw CommandError("the type must be int, float or string, not '" + name + "'");
  return *type;
}

}  // namespace

json Automation::GetPref(const Command& c) {
  SettingsStore& store = StoreOf(engine_);
  // The type to read as comes from the script and is echoed in the reply; it is not looked up in
  // the store.
  SettingsStore::Type type = TypeArg(c.Arg(0));
  const std::string& key = c.Arg(1);
  json value;
  switch (type) {
    case SettingsStore::Type::Int: value = store.GetInt(key); break;
    case SettingsStore::Type::Float: value = FloatJson(store.GetFloat(key)); break;
    case SettingsStore::Type::String: value = store.GetString(key); break;
  }
  return {{"key", key}, {"type", SettingsStore::TypeName(type)}, {"value", value}};
}

json Automation::GetPrefs(const Command&) {
  // A default json value is null; starting from an object makes an empty store print {}.
  json all = json::object();
  for (const auto& e : StoreOf(engine_).All())
    all[e.key] = {{"type", SettingsStore::TypeName(e.type)}, {"value", PrefValueJson(e.value)}};
  return {{"prefs", all}};
}

json Automation::SetPref(const Command& c) {
  SettingsStore& store = StoreOf(engine_);
  SettingsStore::Type type = TypeArg(c.Arg(0));
  const std::string& key = c.Arg(1);
  switch (type) {
    case SettingsStore::Type::Int:
      // The table leaves the count open for the sake of strings, so numbers check it here.
      // Otherwise `setpref int k 5 6` would store 5 and silently drop the 6.
      if (c.argCount() != 3) throw CommandError("usage: setpref int KEY VALUE");
      store.SetInt(key, c.IntArg(2, "an int value"));
      break;
    case SettingsStore::Type::Float:
      if (c.argCount() != 3) throw CommandError("usage: setpref float KEY VALUE");
      store.SetFloat(key, c.FloatArg(2, "a float value"));
      break;
    case SettingsStore::Type::String: store.SetString(key, c.Rest(2)); break;
  }
  return Ok();
}

json Automation::GetLog(const Command&) {
  // Starting from an array makes an empty log print [] and not null.
  json lines = json::array();
  for (const LogLine& l : log_.Take()) lines.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
  return {{"log", lines}};
}

json Automation::MoveClock(const Command& c) {
  const std::string& arg = c.Arg(0);
  // Parsed before the sign is looked at: FloatArg refuses an empty argument, so front() below has
  // a character to read.
  float seconds = c.FloatArg(0, "the clock change");
  if (arg.front() != '+' && arg.front() != '-')
    throw CommandError("give the clock change with its sign, like +3600 or -60");
  // Rounded to whole milliseconds, so +1.5 moves the clock by 1500 and -0.25 moves it back by 250.
  engine_.clock().Advance(std::chrono::milliseconds(std::llround(static_cast<double>(seconds) * 1000.0)));
  return {{"now", IsoLocalTime(engine_.clock().Now())}};
}

json Automation::Pause(const Command& c) {
  engine_.RaisePause(c.OnOffArg(0));
  return Ok();
}

json Automation::Focus(const Command& c) {
  engine_.RaiseFocus(c.OnOffArg(0));
  return Ok();
}

// Runs no frame itself, so a script can put down two fingers and then let both take effect with
// one `frames 1`.
json Automation::TouchEvent(const Command& c) {
  const std::string& phase = c.Arg(0);
  float x = c.FloatArg(1, "X");
  float y = c.FloatArg(2, "Y");
  int finger = c.argCount() > 3 ? c.IntArg(3, "the finger") : 0;
  if (finger < 0) throw CommandError("the finger can't be negative");
  // Scripts give window pixels (origin top left); the engine's screen has its origin bottom left.
  Vec2 pos(x, static_cast<float>(engine_.app().screenHeight) - y);
  Input& in = engine_.input();
  if (phase == "down") in.TouchDown(finger, pos);
  else if (phase == "move") in.TouchMove(finger, pos);
  else if (phase == "up") in.TouchUp(finger, pos);
  else throw CommandError("usage: touch down|move|up X Y [FINGER]");
  return Ok();
}

json Automation::Tap(const Command& c) {
  float x = c.FloatArg(0, "X");
  float y = c.FloatArg(1, "Y");
  // The same flip as in TouchEvent: on a screen 1080 high, a Y of 100 becomes 980.
  Vec2 pos(x, static_cast<float>(engine_.app().screenHeight) - y);
  engine_.input().TouchDown(0, pos);
  // Without a frame here the finger would go down and up within the same frame. The second frame
  // lets the game handle the release before the next command.
  frame_();
  engine_.input().TouchUp(0, pos);
  frame_();
  return Ok();
}

namespace {

// Letters and digits shown as ranges, the rest one by one.
std::string KeyNameList() {
  std::string list = "a to z, 0 to 9";
  for (const std::string& k : Input::KeyNames())
    if (k.size() > 1) list += ", " + k;
  return list;
}

const std::string& KnownKey(const std::string& key) {
  if (!Input::IsKeyName(key))
    throw CommandError("no key '" + key + "': the names are lower case: " + KeyNameList());
  return key;
}

std::string KnownPadButton(const std::string& button) {
  if (!Input::IsPadButtonName(button)) {
    std::string list;
    for (const std::string& b : Input::PadButtonNames()) list += (list.empty() ? "" : ", ") + b;
    throw CommandError("no pad button '" + button + "': " + list +
                       "; axes: leftx, lefty, rightx, righty, lefttrigger, righttrigger");
  }
  return "pad " + button;
}

}  // namespace

json Automation::Key(const Command& c) {
  Input& in = engine_.input();
  if (c.argCount() == 1) {
    const std::string& key = KnownKey(c.Arg(0));
    in.KeyDown(key);
    frame_();
    in.KeyUp(key);
    frame_();
  } else if (c.Arg(0) == "down") {
    in.KeyDown(KnownKey(c.Arg(1)));
  } else if (c.Arg(0) == "up") {
    in.KeyUp(KnownKey(c.Arg(1)));
  } else {
    throw CommandError("usage: key NAME | key down|up NAME");
  }
  return Ok();
}

json Automation::Pad(const Command& c) {
  Input& in = engine_.input();
  if (c.argCount() == 1) {
    std::string key = KnownPadButton(c.Arg(0));
    in.KeyDown(key);
    frame_();
    in.KeyUp(key);
    frame_();
  } else if (c.Arg(0) == "down" || c.Arg(0) == "up") {
    std::string key = KnownPadButton(c.Arg(1));
    if (c.Arg(0) == "down") in.KeyDown(key);
    else in.KeyUp(key);
  } else {
    static const std::set<std::string> kSticks{"leftx", "lefty", "rightx", "righty"};
    static const std::set<std::string> kTriggers{"lefttrigger", "righttrigger"};
    bool trigger = kTriggers.count(c.Arg(0)) > 0;
    if (!trigger && !kSticks.count(c.Arg(0)))
      throw CommandError("no pad axis '" + c.Arg(0) + "': leftx, lefty, rightx, righty, lefttrigger or righttrigger");
    float v = c.FloatArg(1, "a pad axis value");
    if (v < (trigger ? 0.0f : -1.0f) || v > 1.0f)
      throw CommandError(std::string("a ") + (trigger ? "trigger goes from 0 to 1" : "stick goes from -1 to 1"));
    in.SetPadAxis(c.Arg(0), v);
  }
  return Ok();
}

json Automation::Screenshot(const Command& c) {
  // An empty std::function throws when called, so a run without the window has to be caught here.
  if (!screenshot_) throw CommandError("screenshots need the window: run without --headless on a display");
  std::string error;
  if (!screenshot_(c.Rest(0), &error)) throw CommandError("screenshot failed: " + error);
  return Ok();
}

json Automation::Quit(const Command&) {
  // Only sets the flag: the ok line is still printed, and Run then stops before reading another
  // line. The engine itself is not asked to quit.
  quit_ = true;
  return Ok();
}

// Services are registered under their interface, Base, and the cast finds out whether this run
// uses the simulator's class T. A missing service casts to null as well, so both cases end in the
// same error.
template <typename T, typename Base>
T& SimulatorService(Engine& engine, const char* what) {
  T* service = dynamic_cast<T*>(engine.Service<Base>());
  if (!service) throw CommandError(std::string("this run has no simulator ") + what);
  return *service;
}

json Automation::AdNetwork(const Command& c) {
  auto& net = SimulatorService<ads::TestAdNetwork, ads::AdsSdk>(engine_, "ad network");
  const std::string& what = c.Arg(0);
  // Each setting calls this before it reads Arg(1) or Arg(2), since the table lets any count from
  // 1 to 3 through.
  auto needs = [&](size_t n) {
    if (c.argCount() != n) throw CommandError("usage: adnet fill|showfails|watched UNIT on|off, adnet latency|display MS, adnet load FILE, adnet banners|config");
  };
  if (what == "fill" || what == "showfails" || what == "watched") {
    needs(3);
    bool on = c.OnOffArg(2);
    if (what == "fill") net.SetFill(c.Arg(1), on);
    else if (what == "showfails") net.SetShowFails(c.Arg(1), on);
    else net.SetRewardWatched(c.Arg(1), on);
    return Ok();
  }
  if (what == "latency" || what == "display") {
    needs(2);
    int ms = c.IntArg(1, "the time in milliseconds");
    if (ms < 0) throw CommandError("the time can't be negative");
    if (what == "latency") net.SetLatency(ms);
    else net.SetDisplayTime(ms);
    return Ok();
  }
  if (what == "load") {
    // The file is a single argument here, unlike in `screenshot`, so a path with spaces needs
    // quotes.
    needs(2);
    if (!net.LoadConfig(c.Arg(1))) throw CommandError("the ad network could not read '" + c.Arg(1) + "'");
    return Ok();
  }
  if (what == "banners") {
    needs(1);
    json list = json::array();
    for (const auto& b : net.VisibleBanners())
      list.push_back({{"unit", b.adUnitId}, {"width", b.size.width}, {"height", b.size.height}});
    return {{"banners", list}};
  }
  if (what == "config") {
    needs(1);
    // Parsed so that the settings nest in the reply as JSON and not as one long quoted string. The
    // false makes bad text yield a discarded value instead of an exception.
    return {{"config", json::parse(net.ConfigJson(), nullptr, false)}};
  }
  throw CommandError("unknown adnet setting '" + what + "'");
}

json Automation::Consent(const Command& c) {
  auto& consent = SimulatorService<ads::TestConsent, ads::ConsentSdk>(engine_, "consent form");
  const std::string& what = c.Arg(0);
  if (what == "status") {
    int status = c.IntArg(1, "the consent status");
    // The cast below would accept any int, so the range has to be checked first.
    if (status < 0 || status > 3) throw CommandError("the consent status is 0 (unknown) to 3 (obtained)");
    consent.SetStatusOnUpdate(static_cast<ads::ConsentStatus>(status));
    return Ok();
  }
  // Read before the setting's name is checked, so with both wrong the script hears about the on or
  // off first.
  bool on = c.OnOffArg(1);
  if (what == "form") consent.SetFormAvailable(on);
  else if (what == "updatefails") consent.SetUpdateFails(on);
  else if (what == "loadfails") consent.SetLoadFails(on);
  else if (what == "showfails") consent.SetShowFails(on);
  else throw CommandError("unknown consent setting '" + what + "'");
  return Ok();
}

json Automation::Shop(const Command& c) {
  auto& shop = SimulatorService<services::TestStore, services::Purchases>(engine_, "shop");
  const std::string& what = c.Arg(0);
  if (what == "pending") {
    auto p = shop.PendingProduct();
    return {{"pending", p ? json(*p) : json(nullptr)}};
  }
  // Comes before the word itself is checked: with nothing pending, even an unknown word gets this
  // error.
  if (!shop.PendingProduct()) throw CommandError("no purchase is waiting for a confirm");
  if (what == "confirm") shop.ConfirmPending();
  else if (what == "cancel") shop.CancelPending();
  else throw CommandError("usage: shop pending|confirm|cancel");
  return Ok();
}

json Automation::Services(const Command& c) {
  auto& gs = SimulatorService<services::LocalGameServices, services::GameServices>(engine_, "game services");
  const std::string& what = c.Arg(0);
  if (what == "signin") {
    // The table allows one argument for the other forms, so the second must be confirmed before it
    // is read.
    if (c.argCount() != 2) throw CommandError("usage: services signin on|off");
    gs.SetSignInSucceeds(c.OnOffArg(1));
    return Ok();
  }
  if (what == "screen") {
    auto s = gs.ActiveScreen();
    const char* name = s == services::LocalGameServices::Screen::Achievements   ? "achievements"
                       : s == services::LocalGameServices::Screen::Leaderboards ? "leaderboards"
                                                                                : "none";
    return {{"screen", name}};
  }
  if (what == "close") {
    gs.CloseScreen();
    return Ok();
  }
  if (what == "notifications") {
    json list = json::array();
    // Notifications are a service of their own; in a run without them the list is simply empty.
    if (auto* n = engine_.Service<services::Notifications>())
      for (const auto& rec : n->Pending())
        list.push_back({{"id", rec.id}, {"title", rec.title}, {"message", rec.message},
                        {"fires", IsoLocalTime(rec.fireTime)}});
    return {{"notifications", list}};
  }
  throw CommandError("usage: services signin on|off | services screen|close|notifications");
}

}  // namespace pl
