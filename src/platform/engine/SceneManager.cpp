/*
 * Keeps the list of scene builders and decides, once per EndFrame call, which scene should replace
 * the open one. Load requests only record a name or queue an operation; EndFrame later hands back
 * the name to switch to, and Activated must follow once that scene is in place, to finish the
 * operation and notify listeners. A direct load takes precedence over the background queue, which
 * does not advance in that call.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Log.h"

namespace pl {

void SceneManager::Register(const std::string& name, Builder builder) {
  for (auto& s : scenes_)
    if (s.name == name) {
      // Replacing the builder in place keeps the scene's build index and those of the scenes after
      // it.
      s.build = std::move(builder);
      return;
    }
  scenes_.push_back({name, std::move(builder)});
}

bool SceneManager::Has(const std::string& name) const { return IndexOf(name) >= 0; }

std::string SceneManager::NameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) return {};
  return scenes_[buildIndex].name;
}

int SceneManager::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::LoadScene(const std::string& name) {
  if (!Has(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  // A second request before EndFrame overwrites the first, so the last one wins.
  pending_ = name;
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  std::string name = NameOf(buildIndex);
  if (name.empty()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: no such index");
    return false;
  }
  return LoadScene(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  if (!Has(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = name;
  async_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  std::string name = NameOf(buildIndex);
  if (name.empty()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: no such index");
    return nullptr;
  }
  return LoadSceneAsync(name);
}

bool SceneManager::CancelLoad(const std::shared_ptr<AsyncOperation>& operation) {
  // An operation that EndFrame has already moved to activating_ is no longer in the queue, so
  // cancelling it returns false.
  auto it = std::find(async_.begin(), async_.end(), operation);
  if (it == async_.end()) return false;
  async_.erase(it);
  return true;
}

std::string SceneManager::EndFrame() {
  if (!pending_.empty()) {
    std::string next = std::exchange(pending_, {});
    return next;
  }
  // Background loads advance one at a time, in the order they were asked for.
  if (!async_.empty()) {
    auto& op = async_.front();
    if (op->progress_ < 0.9f - 1e-6f) {
      // With loadFrames at 6 the step is 0.15: six calls reach 0.9 and the seventh can switch. The
      // small tolerance absorbs rounding in the repeated additions.
      float step = 0.9f / static_cast<float>(std::max(1, loadFrames));
      op->progress_ = std::min(0.9f, op->progress_ + step);
      if (op->progress_ >= 0.9f - 1e-6f) op->progress_ = 0.9f;
      // A load that has just reached 0.9 reports it for one frame before it switches.
      return {};
    }
    // While activation is withheld, the operation stays at the front and holds back those behind
    // it.
    if (op->allowSceneActivation) {
      activating_ = op;
      async_.erase(async_.begin());
      return activating_->scene_;
    }
  }
  return {};
}

void SceneManager::Activated(const std::string& name) {
  active_ = name;
  if (activating_) {
    activating_->progress_ = 1.0f;
    activating_->done_ = true;
    activating_.reset();
  }
  // Iterating over a copy lets a listener add or remove handlers without invalidating the loop.
  auto listeners = sceneLoaded;
  for (auto& fn : listeners) fn(name);
}

}  // namespace pl
