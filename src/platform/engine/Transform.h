#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pl {

// Position, rotation and scale relative to the parent, and the place in the hierarchy.
// World poses are cached: a read rebuilds only when a local value on the way to the root has
// changed since the last read, so code may write the local fields directly.
class Transform : public Component {
 public:
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Finds a descendant by a "/"-separated path of names, inactive ones included.
  Transform* Find(std::string_view path) const;
  Transform* root();
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

  // A number that stays the same while no local value from here up to the root has changed.
  uint64_t worldStamp() const { return World().stamp; }
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);
  void SetPositionAndRotation(Vec3 world, Quat rot);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void Translate(Vec3 delta, bool worldSpace = false);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3(0, 1, 0));

 private:
  friend class GameObject;
  friend class Engine;

  // The world pose and the local values and parent it was built from. A stamp is unique to
  // one build, so a child sees a rebuilt parent even at the same address.
  struct WorldCache {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;  // 0 until the first build
    glm::mat4 matrix{1.0f};
    Quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inverseBuilt = false;
    glm::mat4 inverse{1.0f};
  };
  const WorldCache& World() const;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable WorldCache world_;
};

}  // namespace pl
