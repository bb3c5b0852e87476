#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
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
  // The world rotation LookAt gives along `direction`; false (and nothing set) for a direction
  // too short to have one.
  static bool LookRotation(Vec3 direction, Vec3 worldUp, Quat* rotation);

  // A pose worked out when it is wanted rather than every frame: `pose(transform)` sets this
  // transform's local values the next time it, or anything below it, is read or moved through a
  // method, and only then. A later PoseLater of the same kind replaces it unrun (it sets the
  // same values); one of another kind runs it first. `pose` holds by value all it reads (a copy
  // of what the frame had), so it gives the same pose whenever it runs. Code that reads a kept
  // transform's local fields directly calls Settle first.
  template <typename F>
  void PoseLater(const F& pose) {
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "a later pose holds plain values, never something that can go away");
    static_assert(sizeof(F) <= kLaterBytes && alignof(F) <= alignof(std::max_align_t));
    void (*run)(Transform&, const void*) = [](Transform& t, const void* data) { (*static_cast<const F*>(data))(t); };
    if (!later_) later_ = std::make_unique<Later>();
    else if (later_->run && later_->run != run) SettleNow();
    std::memcpy(later_->data, &pose, sizeof(F));
    later_->run = run;
  }
  // SetPositionAndRotation left for later: the same local pose, from the parent's pose as it is
  // now, worked out when the transform is read (for poses only a picture or a script reads).
  void SetPositionAndRotationLater(Vec3 world, Quat rot);
  // The parent's pose as SetPosition and SetRotation read it, kept for a pose left for later:
  // its conversions give the local values those would set now.
  struct ParentPose {
    bool present = false;
    glm::mat4 matrix{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 LocalPoint(Vec3 world) const { return present ? Vec3(glm::inverse(matrix) * Vec4(world, 1.0f)) : world; }
    Quat LocalRotation(Quat world) const {
      return present ? glm::normalize(glm::inverse(rotation) * world) : glm::normalize(world);
    }
  };
  ParentPose KeptParent() const;
  // Runs a pose left for later now; nothing when there is none.
  void Settle() const {
    if (later_ && later_->run) SettleNow();
  }
  bool posePending() const { return later_ && later_->run; }

 private:
  static constexpr size_t kLaterBytes = 128;
  struct Later {
    void (*run)(Transform&, const void*) = nullptr;
    alignas(std::max_align_t) unsigned char data[kLaterBytes];
  };
  void SettleNow() const;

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
  mutable std::unique_ptr<Later> later_;  // made on the first PoseLater, kept for the next
};

}  // namespace pl
