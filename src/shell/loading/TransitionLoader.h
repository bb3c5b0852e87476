#pragma once

#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneManager.h"

namespace pl {

// A parameterless handler of the loader's waiting event.
using LoadEvent = Event<>;

// The one scene loader of the run: every scene change goes through a loading scene, with an
// interstitial shown there when one is ready, then the target loads in the background.
class TransitionLoader : public Behaviour {
  PL_BEHAVIOUR(TransitionLoader)
 public:
  static constexpr const char* kLoadScreen = "LoadScreen";
  // Where a load of a scene the game does not have ends.
  static constexpr const char* kGarage = "Garage";

  // The single loader, created on first use on an object that survives scene loads.
  static TransitionLoader* Instance();

  // How far the current load is, 0 to 100.
  int progressPercent = 0;
  // Raised once when a manually activated load is ready and waits for ActivateScene.
  LoadEvent waitingForActivation;

  static void Bind(Registry& r);

  // Stops the running load (and an interstitial it shows) and starts a new one.
  void LoadLevel(const std::string& levelName, bool manualSceneActivation, const std::string& customLoadScene);
  void LoadLevel(const std::string& levelName, const std::string& customLoadScene);
  // Releases a manually activated load; other loads ignore it.
  void ActivateScene();

  bool loading() const { return routine_ != 0; }

 private:
  Coroutine Load(std::string levelName, bool manualSceneActivation, std::string customLoadScene);
  void DropOperation();

  bool activationAllowed_ = false;
  CoroutineId routine_ = 0;
  std::shared_ptr<AsyncOperation> operation_;
};

}  // namespace pl
