/*
 * Works out the visible wheel's pose from the body, its steering and its roll; the wheel has no
 * collision shape of its own.
 */
#include "platform/physics/WheelCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/Shape.h"

namespace pl {

std::unique_ptr<physics_detail::Shape> WheelCollider::CreateShape(Vec3) const { return nullptr; }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  Quat steer = glm::angleAxis(glm::radians(steerAngle), Vec3(0, 1, 0));
  Quat roll = glm::angleAxis(spin_, Vec3(1, 0, 0));
  Rigidbody* body = attachedRigidbody();
  // A wheel that is in no vehicle yet is shown hanging at full suspension travel.
  if (!body || index_ < 0) {
    Transform* t = transform();
    position = t->position() - t->up() * suspensionDistance;
    rotation = t->rotation() * steer * roll;
    return;
  }
  Transform* bt = body->transform();
  Quat bodyRot = bt->rotation();
  position = bt->TransformPoint(mount_local_) - Up(bodyRot) * suspension_length_;
  // Read right to left: the wheel rolls about its axle, then steers, then follows the body.
  rotation = bodyRot * steer * roll;
}

}  // namespace pl
