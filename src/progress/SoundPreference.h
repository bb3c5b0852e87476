#pragma once

namespace pl {

class Engine;

// The player's Sound setting as stored (on/off and a volume of 0 to 1), and its application to
// the sound layer. The garage's controls write through here; the game applies it at start-up.
namespace sound_preference {

struct Stored {
  bool on = true;
  float volume = 1.0f;
};

// The stored setting (on at full volume when nothing is stored, or without a store).
Stored Read(const Engine& engine);
// Gives the stored setting to the engine's sound layer (nothing without one).
void Apply(Engine& engine);
// Store one part of the setting and apply the whole.
void StoreOn(Engine& engine, bool on);
void StoreVolume(Engine& engine, float volume01);

}  // namespace sound_preference
}  // namespace pl
