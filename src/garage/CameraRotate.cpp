#include "garage/CameraRotate.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace pl {

void CameraRotate::Bind(Registry& r) {
  r.Bind("ShowRimsAnimation", &CameraRotate::ShowRimsAnimation);
  r.Bind("SetWorking", &CameraRotate::SetWorking);
  r.Bind("IsWorking", &CameraRotate::IsWorking);
}

void CameraRotate::Start() {
  animator = GetComponent<Animator>();
}

void CameraRotate::Update() {
  Engine& e = engine();
  const Input& input = e.input();
  if (input.touchCount() == 1 && working) {
    Touch touch = input.GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
      lastTouch = {touch.position.x, touch.position.y, 0.0f};
    } else if (touch.phase == TouchPhase::Moved) {
      wantedTurn.x += (lastTouch.x > touch.position.x ? -0.5f : 0.5f) * swipeSensitivity;
      lastTouch = {touch.position.x, touch.position.y, 0.0f};
    }
  }
  if (GameObject* turned = target.get()) {
    Transform* t = turned->transform();
    Quat wanted = EulerToQuat({0.0f, wantedTurn.x, 0.0f});
    t->SetRotation(SlerpQuat(t->rotation(), wanted, e.time().deltaTime() * orbitSpeed));
  }
}

void CameraRotate::ShowRimsAnimation(bool showRims) {
  if (Animator* a = animator.get()) a->SetTrigger(showRims ? "ShowRims" : "HideRims");
}

}  // namespace pl
