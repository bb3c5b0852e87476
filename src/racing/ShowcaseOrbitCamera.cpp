/*
 * Toggles two optional scene objects around an intro animation; an unset reference is skipped, and
 * the intro object deactivates itself last.
 */
#include "racing/ShowcaseOrbitCamera.h"

namespace pl {

void ShowcaseOrbitCamera::Start() {
  if (chaseCameraObject) chaseCameraObject->SetActive(false);
  if (drivingCanvas) drivingCanvas->SetActive(false);
}

void ShowcaseOrbitCamera::AnimationStop() {
  if (chaseCameraObject) chaseCameraObject->SetActive(true);
  if (drivingCanvas) drivingCanvas->SetActive(true);
  gameObject()->SetActive(false);
}

}  // namespace pl
