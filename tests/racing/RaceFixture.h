#pragma once

#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/BoxCollider.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl::testing {

// Scene pieces shared by the race tests: labels, panels and stand-ins for the colliders that
// drive into checkpoints. The test-ad network answers at once, with a rewarded video ready
// after LoadRewarded().
class RaceFixture : public AdsFixture {
 protected:
  Ref<Text> Label(const std::string& name) {
    return engine.CreateObject(name)->AddComponent<Text>();
  }
  Ref<GameObject> Hidden(const std::string& name) {
    GameObject* go = engine.CreateObject(name);
    go->SetActive(false);
    return go;
  }
  // A collider of the given object name, as the physics would report it.
  Collider* Visitor(const std::string& name) {
    return engine.CreateObject(name)->AddComponent<BoxCollider>();
  }
  Ref<Leaderboard> Board() { return engine.CreateObject("Leaderboard")->AddComponent<Leaderboard>(); }

  void LoadRewarded() {
    Ads().RequestRewardedAd();
    Step(2);
    ASSERT_TRUE(Ads().CanShowRewardAd());
  }

  // The scene queries, for the objects a race manager holds.
  using SceneFixture::Shown;
  using SceneFixture::TextOf;
  static std::string TextOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }
  static bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
};

}  // namespace pl::testing
