#include "platform/engine/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace pl {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  Settle();
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (Engine* e = Engine::CurrentOrNull()) e->HierarchyChanged();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPositionAndRotation(pos, rot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    localScale = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                      ps.z != 0 ? scale.z / ps.z : scale.z);
  }
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    // Without a slash, find returns npos and substr takes all the remaining text as the last name.
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first matching child in sibling order wins, and the search does not go back to try a
    // later one of the same name. Objects whose destruction has been requested are skipped.
    for (Transform* c : at->children_)
      if (c->gameObject()->alive() && c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path never leaves the starting transform and gives null.
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  // Removing this transform first makes the index count among the other siblings: in [a, b, c],
  // moving a to 1 gives [b, a, c]. Clamping then allows up to the end of the list.
  std::erase(list, this);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

namespace {
std::atomic<uint64_t> g_next_stamp{1};
}

void Transform::SettleNow() const {
  // Copied out first: the pose may leave another for later on this very transform.
  Later pending = *later_;
  later_->run = nullptr;
  pending.run(const_cast<Transform&>(*this), pending.data);
}

const Transform::WorldCache& Transform::World() const {
  Settle();
  const WorldCache* up = parent_ ? &parent_->World() : nullptr;
  WorldCache& c = world_;
  bool same = c.stamp != 0 && c.parent == parent_ && (!up || c.parentStamp == up->stamp) &&
              std::memcmp(&c.position, &localPosition, sizeof localPosition) == 0 &&
              std::memcmp(&c.rotation, &localRotation, sizeof localRotation) == 0 &&
              std::memcmp(&c.scale, &localScale, sizeof localScale) == 0;
  if (same) return c;
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                glm::scale(glm::mat4(1.0f), localScale);
  c.matrix = up ? up->matrix * m : m;
  c.worldRotation = up ? up->worldRotation * localRotation : localRotation;
  c.position = localPosition;
  c.rotation = localRotation;
  c.scale = localScale;
  c.parent = parent_;
  c.parentStamp = up ? up->stamp : 0;
  c.stamp = g_next_stamp.fetch_add(1, std::memory_order_relaxed);
  c.inverseBuilt = false;
  return c;
}

glm::mat4 Transform::localToWorldMatrix() const { return World().matrix; }

glm::mat4 Transform::worldToLocalMatrix() const {
  // Called for its side effect: a rebuild clears inverseBuilt, so the inverse below cannot outlive
  // the matrix it came from. It is computed only on request.
  World();
  WorldCache& c = world_;
  if (!c.inverseBuilt) {
    c.inverse = glm::inverse(c.matrix);
    c.inverseBuilt = true;
  }
  return c.inverse;
}

Vec3 Transform::position() const {
  Settle();
  return parent_ ? Vec3(parent_->World().matrix * Vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  Settle();
  localPosition = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(world, 1.0f)) : world;
}

Quat Transform::rotation() const {
  Settle();
  return parent_ ? parent_->World().worldRotation * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
  Settle();
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

Vec3 Transform::lossyScale() const {
  Settle();
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}
Vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
Vec3 Transform::localEulerAngles() const {
  Settle();
  return QuatToEuler(localRotation);
}
void Transform::SetLocalEulerAngles(Vec3 degrees) {
  Settle();
  localRotation = EulerToQuat(degrees);
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rot) {
  SetPosition(world);
  SetRotation(rot);
}

Transform::ParentPose Transform::KeptParent() const {
  if (!parent_) return {};
  // The parent's rotation() is its world rotation, built by the same product.
  const WorldCache& w = parent_->World();
  return {true, w.matrix, w.worldRotation};
}

void Transform::SetPositionAndRotationLater(Vec3 world, Quat rot) {
  if (!parent_) {
    SetPositionAndRotation(world, rot);
    return;
  }
  struct Place {
    Vec3 world;
    Quat rot;
    ParentPose parent;
    void operator()(Transform& t) const {
      t.localPosition = parent.LocalPoint(world);
      t.localRotation = parent.LocalRotation(rot);
    }
  };
  PoseLater(Place{world, rot, KeptParent()});
}

Vec3 Transform::forward() const { return Forward(rotation()); }
Vec3 Transform::right() const { return Right(rotation()); }
Vec3 Transform::up() const { return Up(rotation()); }
Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f)); }
Vec3 Transform::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  Quat q = EulerToQuat(eulerDegrees);
  Settle();
  if (worldSpace) SetRotation(q * rotation());
  else localRotation = glm::normalize(localRotation * q);
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Swings the offset from the pivot: with the point at the origin, 90 degrees about +y takes (1,
  // 0, 0) to (0, 0, -1). The same turn is then applied to the orientation.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Quat rot;
  if (LookRotation(target - position(), worldUp, &rot)) SetRotation(rot);
}

bool Transform::LookRotation(Vec3 dir, Vec3 worldUp, Quat* out) {
  if (glm::length(dir) < 1e-6f) return false;
  dir = glm::normalize(dir);
  // Build a rotation whose +z points at the target with +y as close to worldUp as possible.
  Vec3 right = glm::cross(worldUp, dir);
  if (glm::length(right) < 1e-6f) right = glm::cross(Vec3(0, 0, 1), dir);
  right = glm::normalize(right);
  Vec3 up = glm::cross(dir, right);
  glm::mat3 basis(right, up, dir);
  *out = glm::quat_cast(basis);
  return true;
}

}  // namespace pl
