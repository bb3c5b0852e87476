/*
 * Gets the physics world from Install and switches off one layer pair.
 */
#include "content/tracks/RaceLayers.h"

#include "platform/physics/PhysicsWorld.h"

namespace pl {

void RaceLayers::Install(Engine& engine) { PhysicsWorld::Install(engine).IgnoreLayerCollision(kOpponent, kCheckpoints); }

}  // namespace pl
