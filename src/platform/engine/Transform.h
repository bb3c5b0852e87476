#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pl {

// Position, rotation and scale relative to the parent, and the place in the hierarchy.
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
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace pl
