#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pl {

struct AudioClip;

// The game's sounds, made from the recipes of a sounds file:
//   {"clips": {"click": {"parts": [{"wave": "sine", "freq": 1800, "length": 0.03, ...}]}, ...},
//    ...any other sections, kept as they are for the game's own synthesisers}
// A part is one tone or noise burst: "wave" (sine, square, saw, triangle, noise), "freq" and
// "to" (Hz, a glide), "start" and "length" (s), "gain", "attack" and "release" (s), "decay"
// (1/s, exponential), "lowpass" (Hz). A clip's "gain" scales all its parts; "loop": true makes
// its end run seamlessly into its start. A clip whose peak would pass full scale is turned
// down as a whole; square and saw waves are band-limited.
class SoundBank {
 public:
  // Reads the file; nullopt and a reason in `error` when it cannot be read or parsed.
  static std::optional<SoundBank> LoadFile(const std::filesystem::path& file, int sampleRate, std::string* error = nullptr);
  static SoundBank FromJson(const nlohmann::json& doc, int sampleRate);
  // Renders one recipe; bad fields fall back to their defaults.
  static std::shared_ptr<AudioClip> Render(const nlohmann::json& recipe, int sampleRate);

  // Null when the bank has no clip of that name. A clip is rendered when first asked for (the
  // same samples as at load), so clips that nothing plays take no memory.
  std::shared_ptr<AudioClip> Clip(const std::string& name) const;
  // A section of the file other than "clips" (an empty object when absent).
  const nlohmann::json& Section(const std::string& name) const;
  size_t clipCount() const { return clips_.size(); }

 private:
  // Null until rendered; the recipe stays in `doc_`.
  mutable std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  int sampleRate_ = 44100;
  nlohmann::json doc_ = nlohmann::json::object();
};

}  // namespace pl
