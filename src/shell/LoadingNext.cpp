/*
 * Records the requested map's name, then starts loading it behind the standard load screen.
 */
#include "shell/LoadingNext.h"

#include "shell/LoaderAds.h"
#include "shell/TransitionLoader.h"

namespace pl {

void LoadingNext::LoadScene(std::string map) {
  LoaderAds::DestroyBannerTop();
  map_name = map;
  TransitionLoader::Instance()->LoadLevel(map, false, TransitionLoader::kLoadScreen);
}

}  // namespace pl
