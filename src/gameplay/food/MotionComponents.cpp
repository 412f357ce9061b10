/*
 * Moves small scene objects on their own frame updates, apart from the shadow, which acts only in
 * the time game and takes its place from its parent.
 */
#include "gameplay/food/MotionComponents.h"

#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"

using namespace engine;

namespace {
const Quaternion kUpright{1, 0, 0, 0};
}

void PieaceShadow::Start() {
  // Measures the drop as placed in the scene: a parent at y 2 and a shadow at 1.87 give 0.13.
  // Without a parent the field's value stays.
  if (Transform* parent = transform().parent()) _delte = parent->position().y - transform().position().y;
}

void PieaceShadow::Update() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (!gm || !gm->IsTimeGame()) return;
  Transform* parent = transform().parent();
  if (!parent) return;
  transform().SetRotation(kUpright);
  transform().SetPosition(parent->position() - Vector3(0, _delte, 0));
}

void Rotation::OnEnable() {
  // The default speed 0.1 gives a step of 0.2 per frame, either way round.
  _zAngle = 2 * speed;
  if (Random::Range(0, 2) == 1) _zAngle = -_zAngle;
}

void Rotation::Update() { transform().Rotate({0, 0, _zAngle}); }

void Rotator::OnEnable() {
  transform().SetRotation(kUpright);
  // Reset together with the rotation, so the swing starts from upright.
  desiredRot = 0;
  rotationSpeed = float(Random::Range(70, 150));
}

void Rotator::Update() {
  deltaTime = Time::deltaTime();
  desiredRot += deltaTime * rotationSpeed;
  timer += deltaTime;
  if (timeBetweenChangeDirection < timer) {
    timeBetweenChangeDirection = Random::Range(1.5f, 2.5f);
    timer = 0;
    rotationSpeed = -rotationSpeed;
  }
  TurnTowards(transform(), desiredRot, deltaTime, damping);
}

void RotationFreezer::Start() { iniRot = transform().rotation(); }

// Runs after the frame's updates, so turning done there by a parent is undone.
void RotationFreezer::LateUpdate() { transform().SetRotation(kUpright); }
