/*
 * Places the camera on each late update behind its target, using the distances and heights in the
 * shared VehicleSettings.
 */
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
  // A car pointing straight up or down has no flat heading to normalize, so world +Z stands in.
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, 1);
  transform()->SetPosition(t->position() - back * s.chaseDistance + Vec3(0, s.chaseHeight, 0));
  transform()->LookAt(t->position() + Vec3(0, s.chaseLookHeight, 0));
}

}  // namespace pl
