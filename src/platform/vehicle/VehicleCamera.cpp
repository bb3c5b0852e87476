#include "platform/vehicle/VehicleCamera.h"

#include "platform/engine/Engine.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {

void VehicleCamera::LateUpdate() {
  TrafficVehicle* v = target.get();
  if (!v) return;
  const VehicleSettings& s = VehicleSettings::Of(engine());
  Transform* t = v->transform();
  Vec3 back = t->forward();
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, 1);
  Vec3 at = t->position() - back * s.chaseDistance + Vec3(0, s.chaseHeight, 0);
  Vec3 target = t->position() + Vec3(0, s.chaseLookHeight, 0);
  Transform* self = transform();
  if (glm::distance(at, target) < 1e-3f) {
    // Too close to be sure of a direction: LookAt may leave the rotation as it was.
    self->SetPosition(at);
    self->LookAt(target);
    return;
  }
  // Only a script reads this camera's place: it is worked out then, as SetPosition and LookAt
  // would have set it now.
  struct Place {
    Vec3 at, target;
    Transform::ParentPose parent;
    void operator()(Transform& t) const {
      t.localPosition = parent.LocalPoint(at);
      Vec3 from = parent.present ? Vec3(parent.matrix * Vec4(t.localPosition, 1.0f)) : t.localPosition;
      Quat rot;
      if (Transform::LookRotation(target - from, Vec3(0, 1, 0), &rot)) t.localRotation = parent.LocalRotation(rot);
    }
  };
  self->PoseLater(Place{at, target, self->KeptParent()});
}

}  // namespace pl
