#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/graphics/Material.h"
#include "platform/net/CarObserver.h"

namespace pl {

class NetworkView;
class WheelMapController;

// A networked car's looks: the owner's copy wears the player's saved paint and wheel set and
// sends them; every other copy takes the ones that arrive.
class OnlineCarLook : public Behaviour, public CarObserver {
  PL_BEHAVIOUR(OnlineCarLook)
 public:
  // The paint material the body was built with; when not set, the body's first material.
  std::shared_ptr<Material> paintMaterial;
  Color ownPaint;
  Color receivedPaint{0, 0, 0, 0};
  int ownWheelSet = 0;
  int receivedWheelSet = 0;

  // Found on waking: the body ("ColorBody"), its material instances and the paint among them.
  std::vector<Ref<GameObject>> paintedParts;
  Ref<GameObject> paintedObject;
  std::vector<std::shared_ptr<Material>> paintMaterials;
  std::shared_ptr<Material> currentPaintMaterial;
  Ref<WheelMapController> wheelMounting;

  void Awake() override;
  void FixedUpdate() override;

  void WriteCarState(CarSnapshot& car) override;
  void ReadCarState(const CarSnapshot& car, const NetMessageInfo& info) override;

  // The first descendant tagged `tag`; every one found is left in paintedParts.
  GameObject* FindTagged(const std::string& tag);
  void CollectTagged(Transform* parent, const std::string& tag);

 private:
  void FindPaint();
  Ref<NetworkView> view_;
  bool has_state_ = false;
  int fitted_wheel_set_ = -1;
};

}  // namespace pl
