#include "car/WheelFitting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl::car {

void WheelFitting::FindMounts(const GameObject& car) {
  for (size_t i = 0; i < kMountPaths.size(); ++i) {
    Transform* mount = car.transform()->Find(kMountPaths[i]);
    mounts[i] = mount ? Ref<GameObject>(mount->gameObject()) : Ref<GameObject>();
  }
}

bool WheelFitting::Fit(int id, const std::string& carName) {
  if (id < 0 || id >= static_cast<int>(models.size()) || !models[id]) {
    Log::Warning("Wheel set " + std::to_string(id) + " is not in the \"wheels\" collection of " +
                 std::to_string(models.size()) + " models; " + carName + " keeps the wheels it has");
    return false;
  }
  Engine& e = engine();
  for (Ref<GameObject>& wheel : fitted) {
    if (GameObject* go = wheel.get()) e.Destroy(go);
    wheel.reset();
  }
  for (size_t i = 0; i < fitted.size(); ++i) {
    GameObject* mount = mounts[i].get();
    if (!mount) continue;
    GameObject* wheel = e.Instantiate(models[id]->name, mount->transform());
    if (!wheel) continue;
    // FR and RR: the right-hand wheels face outward.
    if (i % 2 == 1) wheel->transform()->Rotate({0.0f, 180.0f, 0.0f});
    wheel->transform()->localScale = Vec3(size);
    fitted[i] = wheel;
  }
  if (reshape) reshape(fitted);
  return true;
}

}  // namespace pl::car
