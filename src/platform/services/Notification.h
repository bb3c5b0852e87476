#pragma once

#include <chrono>
#include <string>

namespace pl::services {

// Name of the notification plug-in's built-in star icon, for `smallIcon`.
inline constexpr const char* kStarIcon = "star";

struct IconColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  friend bool operator==(const IconColor&, const IconColor&) = default;
};

// One local notification as the game hands it over.
struct Notification {
  int id = 0;  // scheduling again with the same id replaces the earlier one
  std::chrono::seconds delay{0};  // from the moment it is scheduled
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = false;
  bool vibrate = false;
  bool light = false;
  std::string smallIcon;
  IconColor smallIconColor;
  std::string largeIcon;  // a resource name such as "app_icon"

  // Set by Schedule: when the notification fires.
  std::chrono::system_clock::time_point fireTime{};

  friend bool operator==(const Notification&, const Notification&) = default;
};

}  // namespace pl::services
