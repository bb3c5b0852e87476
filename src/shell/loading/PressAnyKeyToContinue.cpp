#include "shell/loading/PressAnyKeyToContinue.h"

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void PressAnyKeyToContinue::Start() {
  text = GetComponent<Text>();
  if (Text* label = text.get()) label->enabled = false;
  Ref<PressAnyKeyToContinue> self(this);
  TransitionLoader::Instance()->waitingForActivation.AddListener([self] {
    PressAnyKeyToContinue* prompt = self.get();
    if (!prompt) return;
    if (Text* label = prompt->text.get()) label->enabled = true;
    prompt->sceneIsReady = true;
  });
}

void PressAnyKeyToContinue::Update() {
  if (!sceneIsReady) return;
  const Input& input = engine().input();
  bool touchBegan = false;
  for (const Touch& touch : input.touches())
    if (touch.phase == TouchPhase::Began) touchBegan = true;
  if (input.anyKeyDown() || touchBegan) TransitionLoader::Instance()->ActivateScene();
}

}  // namespace pl
