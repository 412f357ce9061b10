/*
 * Drives the wheel in two layers: a routine ramps rotationSpeed up, while Update advances the
 * wanted angle by that speed and closes part of the gap to it each frame. Throw input is off
 * during the ramp and comes on when it ends.
 */
#include "shell/wheel/Tweener.h"

#include <algorithm>

#include "gameplay/level/GamePlayManager.h"

using namespace engine;

void SetThrowInput(bool on) {
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (gpm && gpm->shootPanel) gpm->shootPanel->SetActive(on);
}

void Tweener::OnEnable() {
  _angle = transform().localEulerAngles().z;
  desiredRot = _angle;
}

void Tweener::Start() { StartRotate(); }

void Tweener::StartRotate() {
  SetThrowInput(false);
  if (speedIncreasing.IsRunning()) StopRoutine(speedIncreasing);
  speedIncreasing = StartRoutine(Accelerate());
}

Routine Tweener::Accelerate() {
  for (float elapsed = 0; elapsed <= accelerationTime; elapsed += Time::deltaTime()) {
    // With defaultSpeed 160 and accelerationTime 2, half a second in gives 40. A zero time skips
    // the division.
    rotationSpeed = accelerationTime > 0 ? defaultSpeed * elapsed / accelerationTime : defaultSpeed;
    co_await NextFrame();
  }
  rotationSpeed = defaultSpeed;
  SetThrowInput(true);
}

void Tweener::Update() {
  deltaTime = Time::deltaTime();
  desiredRot += deltaTime * rotationSpeed;
  // The cap stops a long frame from overshooting: at damping 10, a 0.2 s frame gives 2, cut to 1.
  _angle += (desiredRot - _angle) * std::min(1.0f, deltaTime * damping);
  Vector3 e = transform().localEulerAngles();
  transform().SetLocalRotation(QuaternionFromEuler({e.x, e.y, _angle}));
}
