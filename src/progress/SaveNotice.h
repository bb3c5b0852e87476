#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Engine;
class Text;

// The notice over every screen while progress cannot be saved (a full disk, a folder the game
// may not write): the store keeps the changes and retries each frame, and the notice stays
// until a save succeeds, so nothing is lost without the player knowing.
class SaveNotice : public Behaviour {
  PL_BEHAVIOUR(SaveNotice)
 public:
  static constexpr const char* kObjectName = "SaveNotice";

  // Creates the notice, hidden, on a canvas that survives scene loads.
  static SaveNotice* Install(Engine& engine);
  // The text shown for a store's problem ("the disk is full").
  static std::string Message(const std::string& problem);

  void Update() override;

 private:
  Ref<GameObject> panel_;
  Ref<Text> label_;
  std::string shown_;
};

}  // namespace pl
