/*
 * Drops the top banner, remembers the map, then starts an automatically activated load behind the
 * loading screen.
 */
#include "shell/loading/LoadingNext.h"

#include "shell/loading/LoaderAds.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void LoadingNext::LoadScene(std::string map) {
  LoaderAds::DestroyBannerTop();
  map_name = map;
  TransitionLoader::Instance()->LoadLevel(map, false, TransitionLoader::kLoadScreen);
}

}  // namespace pl
