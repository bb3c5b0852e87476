#include "shell/loading/TransitionLoader.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "shell/loading/LoaderAds.h"

namespace pl {

TransitionLoader* TransitionLoader::Instance() {
  Engine& e = engine();
  if (auto* loader = e.FindObjectOfType<TransitionLoader>(true)) return loader;
  GameObject* go = e.CreateObject("TransitionLoader");
  e.DontDestroyOnLoad(go);
  return go->AddComponent<TransitionLoader>();
}

void TransitionLoader::Bind(Registry& r) { r.Bind("ActivateScene", &TransitionLoader::ActivateScene); }

void TransitionLoader::LoadLevel(const std::string& levelName, bool manualSceneActivation,
                                 const std::string& customLoadScene) {
  // A stopped coroutine does not reach its own cleanup, so its operation is dropped separately,
  // after the stop.
  if (routine_ != 0) StopCoroutine(routine_);
  DropOperation();
  routine_ = StartCoroutine(Load(levelName, manualSceneActivation, customLoadScene));
}

void TransitionLoader::LoadLevel(const std::string& levelName, const std::string& customLoadScene) {
  LoadLevel(levelName, false, customLoadScene);
}

void TransitionLoader::ActivateScene() { activationAllowed_ = true; }

void TransitionLoader::DropOperation() {
  // A superseded background load must not switch scenes later or block the next one.
  if (operation_ && !operation_->isDone()) engine().scenes().CancelLoad(operation_);
  operation_.reset();
}

Coroutine TransitionLoader::Load(std::string levelName, bool manualSceneActivation, std::string customLoadScene) {
  progressPercent = 0;
  waitingForActivation.RemoveAllListeners();
  SceneManager& scenes = engine().scenes();
  // Scene data can name a scene the game does not have; the player goes back to the garage
  // rather than waiting on the loading screen for good.
  if (!scenes.Has(levelName) && levelName != kGarage && scenes.Has(kGarage)) {
    Log::Error("There is no scene '" + levelName + "' to load: going back to the garage");
    levelName = kGarage;
  }
  scenes.LoadScene(customLoadScene);

  if (LoaderAds::IsInterstitialLoaded()) {
    co_await NextFrame{};
    co_await WaitForSeconds{1.5f};
    co_await LoaderAds::ShowInterstitialRoutine();
    co_await WaitForSeconds{1.0f};
    co_await NextFrame{};
  } else {
    co_await NextFrame{};
  }

  operation_ = scenes.LoadSceneAsync(levelName);
  if (operation_) {
    if (manualSceneActivation) {
      operation_->allowSceneActivation = false;
      activationAllowed_ = false;
    }
    while (!operation_->isDone()) {
      float progress = operation_->progress();
      if (!manualSceneActivation) {
        progressPercent = RoundToInt(progress * 100.0f);
      } else if (progress < 0.9f) {
        progressPercent = RoundToInt(std::clamp(progress / 0.9f * 100.0f, 0.0f, 100.0f));
      } else {
        progressPercent = 75;
        if (!operation_->allowSceneActivation) {
          waitingForActivation.Invoke();
          co_await WaitUntil([this] { return activationAllowed_; });
          operation_->allowSceneActivation = true;
        }
      }
      co_await NextFrame{};
    }
    waitingForActivation.RemoveAllListeners();
  }
  // Without a garage to go back to, an unknown target was only reported by the scene manager.
  operation_.reset();
  routine_ = 0;
}

}  // namespace pl
