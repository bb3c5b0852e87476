#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>

#include "platform/engine/Log.h"

extern char** environ;

namespace pl {

Application::Application()
    : quality_names_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, quality_level_(3) {}

bool Application::SetPlatform(const std::string& name) {
  if (name == "android") platform_ = RuntimePlatform::Android;
  else if (name == "ios") platform_ = RuntimePlatform::IPhonePlayer;
  else if (name == "linux") platform_ = RuntimePlatform::LinuxPlayer;
  else if (name == "editor") platform_ = RuntimePlatform::Editor;
  else return false;
  return true;
}

const char* Application::PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::LinuxPlayer: return "linux";
    case RuntimePlatform::Editor: return "editor";
  }
  // Reached only by a value outside the enumerators; it gives the name of the default platform.
  return "android";
}

bool Application::OpenURL(const std::string& url) {
  auto scheme_end = url.find(':');
  std::string scheme = scheme_end == std::string::npos ? "" : url.substr(0, scheme_end);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
  bool control_chars = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if ((scheme != "http" && scheme != "https" && scheme != "market") || control_chars) {
    Log::Warning("Refused to open link with unsupported scheme: " + url);
    return false;
  }
  // Recorded before the opener runs, and also when none is installed, so a true result means
  // accepted, not shown.
  opened_.push_back(url);
  Log::Info("Opening link: " + url);
  if (opener_) opener_(url);
  return true;
}

void Application::SetQualityLevel(int level) {
  quality_level_ = std::clamp(level, 0, static_cast<int>(quality_names_.size()) - 1);
}


bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the spawn call; the list must end
  // with a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Looks the program up on PATH and passes on this process's environment. Success says nothing
  // about the program's later exit status.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return false;
  // Reap it off the frame loop, so a finished opener never lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace pl
