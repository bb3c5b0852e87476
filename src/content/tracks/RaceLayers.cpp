#include "content/tracks/RaceLayers.h"

#include "platform/physics/PhysicsWorld.h"

namespace pl {

void RaceLayers::Install(Engine& engine) {
  PhysicsWorld& world = PhysicsWorld::Install(engine);
  world.IgnoreLayerCollision(kOpponent, kCheckpoints);
  for (int layer = 0; layer < 32; ++layer)
    if (layer != kCheckpoints) world.IgnoreLayerCollision(kOpponentProbe, layer);
}

}  // namespace pl
