#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pl {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, Editor };

// Platform facts and application-wide switches: quit, links, platform, quality, volume, screen.
class Application {
 public:
  Application();

  RuntimePlatform platform() const { return platform_; }
  // Accepts "android", "ios", "linux", "editor"; false (and no change) for anything else.
  bool SetPlatform(const std::string& name);
  static const char* PlatformName(RuntimePlatform p);

  void Quit() { quit_requested_ = true; }
  bool quitRequested() const { return quit_requested_; }

  // Opens http, https and market links through the link opener (no shell); anything else is refused.
  bool OpenURL(const std::string& url);
  // The window installs a real opener; without one the link is only logged and recorded.
  void SetUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  const std::vector<std::string>& openedUrls() const { return opened_; }

  const std::vector<std::string>& qualityNames() const { return quality_names_; }
  int qualityLevel() const { return quality_level_; }
  void SetQualityLevel(int level);
  void IncreaseLevel() { SetQualityLevel(quality_level_ + 1); }
  void DecreaseLevel() { SetQualityLevel(quality_level_ - 1); }

  int screenWidth = 1280;
  int screenHeight = 720;
  int targetFrameRate = 60;
  // While the picture stands still (nothing on screen moved and no input came), the window
  // paces frames at this rate instead, as phones do to save battery; 0 keeps the target rate.
  int idleFrameRate = 30;
  bool isFocused = true;
  bool isPaused = false;

 private:
  RuntimePlatform platform_ = RuntimePlatform::Android;
  bool quit_requested_ = false;
  std::function<void(const std::string&)> opener_;
  std::vector<std::string> opened_;
  std::vector<std::string> quality_names_;
  int quality_level_;
};

// Starts a program with arguments, without a shell. Returns false when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace pl
