#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk/FullScreenAdInfo.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class PlatformServices;
class EventSystem;

// What the phone would draw over the game, drawn by the simulator's window: the "Test Ad"
// screen of a full-screen ad, banner strips, the consent form, the store's confirm dialog, the
// game services' screens and due local notifications. While one of the modal screens is up,
// the game's own controls take no touches, as on a phone.
class SimulatorOverlay : public Behaviour {
  PL_BEHAVIOUR(SimulatorOverlay)
 public:
  // Creates the overlay on an object that survives scene loads and hooks the presenters.
  static SimulatorOverlay* Install(Engine& engine, PlatformServices& services);
  ~SimulatorOverlay() override;

  void Update() override;
  void OnGUI() override;

  bool modal() const;

 private:
  struct AdScreen {
    ads::FullScreenAdInfo info;
    std::function<void()> onClosed;
  };
  struct Toast {
    std::string text;
    double until;
  };
  void BlockGameControls(bool block);
  void DrawAdScreen(float w, float h);
  void DrawDialogs(float w, float h);

  PlatformServices* services_ = nullptr;
  std::optional<AdScreen> ad_;
  std::function<void()> consent_dismissed_;
  std::vector<Toast> toasts_;
  std::vector<Ref<EventSystem>> blocked_;
  double next_notification_check_ = 0.0;
};

}  // namespace pl
