/*
 * Ties the online map's scene name to the function that builds its objects.
 */
#include "content/online/OnlineContent.h"

#include "content/online/OnlineMapScene.h"
#include "platform/engine/Engine.h"

namespace pl {

void RegisterOnlineScenes(Engine& engine) {
  engine.scenes().Register(kOnlineMapScene, [](Engine& e) { OnlineMapScene::Build(e); });
}

}  // namespace pl
