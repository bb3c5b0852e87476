#pragma once

#include <optional>

#include "platform/net/CarSnapshot.h"
#include "platform/net/NetObserver.h"

namespace pl {

class GameObject;

// A behaviour of a networked car. The car observers of one object share one CarSnapshot, each
// owning some of its values: on the owner's copy the room client asks each to fill in its part
// before the state goes out; on every other copy it hands each the state that arrived. An
// object with car observers travels as a car, and plain NetObservers on it are not called.
class CarObserver {
 public:
  virtual ~CarObserver() = default;
  virtual void WriteCarState(CarSnapshot& car) = 0;
  virtual void ReadCarState(const CarSnapshot& car, const NetMessageInfo& info) = 0;
};

bool HasCarObservers(const GameObject& object);
// The state `object`'s enabled car observers fill in; nullopt when it has none.
std::optional<CarSnapshot> GatherCarState(const GameObject& object);
void DeliverCarState(const GameObject& object, const CarSnapshot& car, const NetMessageInfo& info);

}  // namespace pl
