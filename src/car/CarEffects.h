#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pl {

class CarController;
class GameObject;
class GroundDust;
class Material;
struct Mesh;

// What a driven car shows of its driving, on the car's root object: skid marks and tyre smoke
// where the tyres slip, dust behind the wheels on loose ground, a flame from the exhaust while
// the nitro burns, and tail lamps that light up while braking.
class CarEffects : public Behaviour {
  PL_BEHAVIOUR(CarEffects)
 public:
  float slipForMarks = 0.35f;  // wheel slip (0 gripping, 1 sliding) that leaves marks and smoke
  float minSpeed = 8.0f;  // km/h
  float dustSpeed = 25.0f;  // km/h on loose ground
  Vec3 exhaust{0.35f, 0.35f, -2.2f};  // the tailpipe, in the car's space (x mirrored for a pair)
  float markLife = 20.0f;  // seconds over which a skid mark fades away

  void Start() override;
  void Update() override;

  // Skid mark pieces laid so far (the oldest are reused past the limit) and puffs in the air.
  int markCount() const { return marks_; }
  // How opaque skid mark piece `piece` is now (0 gone, up to the fresh rubber's opacity).
  float markAlpha(int piece) const;
  // The most pieces a car keeps; past it the oldest are laid again.
  static constexpr int kMaxMarks = 600;
  int puffsInAir() const;
  bool brakeLightsOn() const { return brake_on_; }
  bool flameShown() const;

 private:
  struct Puff {
    Ref<GameObject> object;
    float age = 0.0f, life = 0.0f, size = 1.0f;
    Vec3 drift{0.0f};
  };
  void Mark(int wheel, Vec3 at, Vec3 side, bool laying);
  void Emit(Vec3 at, Color color, float size);
  void SetBrakeLamps(bool on);
  void FadeMarks(float dt);

  Ref<CarController> car_;
  Ref<GameObject> marks_object_;
  std::shared_ptr<Mesh> marks_mesh_;
  std::array<Vec3, 4> last_mark_{};
  std::array<bool, 4> marking_{};
  int marks_ = 0, next_mark_ = 0;
  std::vector<float> mark_born_;  // game time each piece was laid
  float fade_timer_ = 0.0f;
  std::vector<Puff> puffs_;
  std::vector<std::shared_ptr<Material>> puff_materials_;
  float emit_timer_ = 0.0f;
  std::array<Ref<GameObject>, 2> flames_;
  std::map<Material*, Color> tail_colors_;  // each lamp's own colour, shown dimmed
  bool brake_on_ = false, lamps_set_ = false;
  Ref<GroundDust> dust_;
};

}  // namespace pl
