#include "platform/net/CarObserver.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace pl {

bool HasCarObservers(const GameObject& object) {
  for (const auto& c : object.components())
    if (c->alive() && dynamic_cast<CarObserver*>(c.get())) return true;
  return false;
}

std::optional<CarSnapshot> GatherCarState(const GameObject& object) {
  std::optional<CarSnapshot> car;
  for (const auto& c : object.components()) {
    auto* observer = dynamic_cast<CarObserver*>(c.get());
    auto* behaviour = dynamic_cast<Behaviour*>(c.get());
    if (!observer || !c->alive() || (behaviour && !behaviour->enabled())) continue;
    if (!car) car.emplace();
    observer->WriteCarState(*car);
  }
  return car;
}

void DeliverCarState(const GameObject& object, const CarSnapshot& car, const NetMessageInfo& info) {
  for (const auto& c : object.components())
    if (auto* observer = dynamic_cast<CarObserver*>(c.get()); observer && c->alive()) observer->ReadCarState(car, info);
}

}  // namespace pl
