#include "shell/loading/LoadingNext.h"

#include "shell/loading/LoaderAds.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void LoadingNext::LoadScene(std::string map) {
  LoaderAds::DestroyBannerTop();
  mapName = map;
  TransitionLoader::Instance()->LoadLevel(map, false, TransitionLoader::kLoadScreen);
}

}  // namespace pl
