/*
 * Turns the food holder by moving a target angle at a signed speed and letting the real rotation
 * trail after it. Starting a stage or a boss fight sets that speed from the level's scale and,
 * where the direction varies, launches a routine that keeps flipping its sign. The update only
 * reads the speed, so a reversal is smoothed by the same damping.
 */
#include "gameplay/food/FoodTweener.h"

#include <algorithm>
#include <cmath>

#include "gameplay/level/GamePlayManager.h"

using namespace engine;

void TurnTowards(Transform& t, float desiredRot, float deltaTime, float damping) {
  Vector3 e = t.eulerAngles();
  Quaternion target = QuaternionFromEuler({e.x, e.y, desiredRot});
  Quaternion current = t.rotation();
  if (glm::dot(current, target) < 0) target = -target;  // blend the short way round
  // At 0.02 s and damping 10 the turn covers 0.2 of the remaining way; the clamp keeps a long
  // frame from overshooting.
  float k = std::clamp(deltaTime * damping, 0.0f, 1.0f);
  t.SetRotation(glm::normalize(current * (1 - k) + target * k));
}

// Starts from the angle the holder already has, so enabling it causes no swing.
void FoodTweener::OnEnable() { desiredRot = transform().eulerAngles().z; }

void FoodTweener::Update() {
  deltaTime = Time::deltaTime();
  desiredRot += deltaTime * rotationSpeed;
  // Keep the angle small so float precision holds over a long level.
  if (std::fabs(desiredRot) > 3600) desiredRot = std::fmod(desiredRot, 360.0f);
  TurnTowards(transform(), desiredRot, deltaTime, damping);
}

void FoodTweener::StartRotate() {
  minValue = 1;
  maxValue = 2.5f;
  // An old routine left running would flip the same speed as the new one.
  if (changingSpeed) StopRoutine(changingSpeed);
  GamePlayManager* gm = GamePlayManager::Instance();
  Direction direction = Direction::Left;
  float scale = 1;
  if (gm && gm->level) {
    scale = gm->levelSpeedScale;
    if (gm->bossFight) {
      direction = gm->level->_rotatingDirection;
    } else {
      // Stages count from 1 and the list from 0; an index outside it leaves the direction at Left.
      int index = gm->activeStage - 1;
      if (index >= 0 && index < gm->StageCount()) direction = gm->level->_stageData[size_t(index)]._rotatingDirection;
    }
  }
  rotationSpeed = defaultSpeed * scale;
  switch (direction) {
    case Direction::Left: isSpeedChanging = false; rotationSpeed = std::fabs(rotationSpeed); break;
    case Direction::Variable: isSpeedChanging = true; break;
    case Direction::Right: isSpeedChanging = false; rotationSpeed = -std::fabs(rotationSpeed); break;
  }
  if (isSpeedChanging && gameObject().activeInHierarchy()) changingSpeed = StartRoutine(ChangeDirection());
}

void FoodTweener::StartRotateBosses() {
  if (changingSpeed) StopRoutine(changingSpeed);
  minValue = 3;
  maxValue = 9;
  isSpeedChanging = true;
  GamePlayManager* gm = GamePlayManager::Instance();
  rotationSpeed = defaultSpeed * (gm ? gm->levelSpeedScale : 1.0f);
  if (gameObject().activeInHierarchy()) changingSpeed = StartRoutine(ChangeDirection());
}

Routine FoodTweener::ChangeDirection() {
  for (;;) {
    // The first wait uses the value already in the field, initially 0; later ones are drawn from 1
    // up to maxValue, 2.5 for stages and 9 for bosses.
    co_await WaitForSeconds(timeBetweenChangeDirection);
    timeBetweenChangeDirection = Random::Range(1.0f, maxValue);
    rotationSpeed = -rotationSpeed;
  }
}
