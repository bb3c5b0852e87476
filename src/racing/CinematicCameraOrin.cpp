/*
 * Switches the chase camera and driving canvas off in Start; AnimationStop brings them back and
 * turns this object off.
 */
#include "racing/CinematicCameraOrin.h"

namespace pl {

void CinematicCameraOrin::Start() {
  if (chaseCameraObject) chaseCameraObject->SetActive(false);
  if (drivingCanvas) drivingCanvas->SetActive(false);
}

void CinematicCameraOrin::AnimationStop() {
  if (chaseCameraObject) chaseCameraObject->SetActive(true);
  if (drivingCanvas) drivingCanvas->SetActive(true);
  gameObject()->SetActive(false);
}

}  // namespace pl
