#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class Engine;

// Progress of a background scene load: 0 to 0.9 while loading, held at 0.9 until
// allowSceneActivation is set, then 1 and done once the scene has replaced the open one.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return scene_; }

 private:
  friend class SceneManager;
  std::string scene_;
  float progress_ = 0.0f;
  bool done_ = false;
};

// Scenes by name and build index. A scene is a builder that creates its objects.
class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;

  // Build indices follow registration order.
  void Register(const std::string& name, Builder builder);
  bool Has(const std::string& name) const;
  int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
  std::string NameOf(int buildIndex) const;
  int IndexOf(const std::string& name) const;

  // Replaces every open scene at the end of this frame. False (and a log line) for unknown scenes.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Loads across frames; null (and a log line) for unknown scenes.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Drops a background load that has not replaced the open scene yet, so it neither switches
  // later nor holds up the loads queued behind it. False when it is not pending.
  bool CancelLoad(const std::shared_ptr<AsyncOperation>& operation);

  const std::string& activeSceneName() const { return active_; }
  int activeSceneIndex() const { return IndexOf(active_); }
  // Frames a background load takes to reach 0.9.
  int loadFrames = 6;

  // Called after a scene has been built, with its name.
  std::vector<std::function<void(const std::string&)>> sceneLoaded;

 private:
  friend class Engine;
  struct Scene {
    std::string name;
    Builder build;
  };
  // Advances background loads; returns the scene to switch to this frame, if any.
  std::string EndFrame();
  void Activated(const std::string& name);

  std::vector<Scene> scenes_;
  std::string pending_;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
  std::shared_ptr<AsyncOperation> activating_;
  std::string active_;
};

}  // namespace pl
