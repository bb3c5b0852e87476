#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"

namespace pl {

class Camera;
class Image;
class Text;
class TrafficVehicle;
class Transform;

// What the two driving HUDs (GameUISingle on the single-player maps, GameUI on the networked
// map) share: the mini map following the chase camera, the big map with zoom, markers for
// other cars, the vehicle read-out and the graphics toggle.
class GameUIBase : public Behaviour {
 public:
  struct Panels {
    Ref<GameObject> tachometer;
    Ref<GameObject> miniMap;
    Ref<GameObject> bigMap;
    Ref<GameObject> vehicleControl;  // may be empty
    Ref<GameObject> playerControl;  // may be empty
  };
  struct MapUI {
    // Template of the player icon and of the markers; its copy is "PlayerIcon(Clone)".
    Prefab playerIcon{"PlayerIcon"};
    Ref<Camera> miniMapView;  // looks straight down
    Ref<Camera> bigMapView;  // orthographic, with a negative size
    // Icons and cameras are placed relative to its height.
    Ref<Transform> mapPlane;
    // A HUD arrow at the mini map's centre, turned to the car's heading (may be empty).
    Ref<Transform> playerArrow;
  };
  struct VehicleUI {
    Ref<Image> tachometerNeedle;
    Ref<Image> barShiftGUI;  // scaled horizontally
    Ref<Text> speedText;
    Ref<Text> gearText;
  };

  static constexpr float kBigMapMinSize = -1200.0f;
  static constexpr float kBigMapMaxSize = -200.0f;

  // The player icon copy made when the scene starts.
  Ref<GameObject> instPlayerIcon;
  // The marker found or created last.
  Ref<GameObject> playerMarker;
  Panels panels;
  MapUI mapUI;
  VehicleUI vehicleUI;

  Ref<Transform> player;
  Ref<Transform> camera;
  int shownGear = 0;
  float thisAngle = -150.0f;  // tachometer needle, degrees
  Ref<TrafficVehicle> followedVehicle;
  Vec3 curPosBigMap{0.0f};

  // Speed, gear, needle and shift bar of the vehicle that the traffic kit's camera follows.
  void ShowVehicleUI();
  // Puts the player icon and the mini-map camera over the player's car (the chase camera when
  // it follows none); the mini map turns with the chase camera.
  void ShowMiniMapUI();
  // Big map on (true) or back to the mini map (false); the big map opens where it started.
  void ShowBigMap(bool active);
  // Adds to the big map camera's (negative) orthographic size.
  void MapSize(float value);
  // Places the marker of `name`; the first call for a name only creates it, at the origin.
  void SetMarker(Transform* trans, const std::string& name);
  void DeleteMarker(const std::string& name);
  // On: graphics quality one level up; off: one level down.
  void ToggleGraphics(bool toggle);

  void Awake() override;
  void Start() override;
  void Update() override;

 protected:
  template <typename T>
  static void BindCommon(Registry& r);

  virtual void RequestBanner() = 0;
  // The variant's own step when the big map opens or closes.
  virtual void SwitchForBigMap(bool active) = 0;
  // The variant's own step after the map panels switched.
  virtual void AfterMapPanels(bool active) = 0;
  float MapPlaneHeight() const;
};

template <typename T>
void GameUIBase::BindCommon(Registry& r) {
  r.Bind("ShowVehicleUI", static_cast<void (T::*)()>(&GameUIBase::ShowVehicleUI));
  r.Bind("ShowMiniMapUI", static_cast<void (T::*)()>(&GameUIBase::ShowMiniMapUI));
  r.Bind("ShowBigMap", static_cast<void (T::*)(bool)>(&GameUIBase::ShowBigMap));
  r.Bind("MapSize", static_cast<void (T::*)(float)>(&GameUIBase::MapSize));
  r.Bind("DeleteMarker", static_cast<void (T::*)(const std::string&)>(&GameUIBase::DeleteMarker));
  r.Bind("ToggleGraphics", static_cast<void (T::*)(bool)>(&GameUIBase::ToggleGraphics));
}

}  // namespace pl
