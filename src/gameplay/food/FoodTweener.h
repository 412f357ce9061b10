#pragma once
// The turning holder of the food: turns at a signed speed about the depth axis,
// smoothly, and in the varying mode reverses at random intervals.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class FoodTweener : public engine::Component {
 public:
  float desiredRot = 0;
  float timeBetweenChangeDirection = 0;
  float defaultSpeed = 250;
  float rotationSpeed = 250;
  float damping = 10;
  float deltaTime = 0;
  bool isSpeedChanging = false;
  engine::RoutineHandle changingSpeed;
  float minValue = 1, maxValue = 2.5f;

  void StartRotate();
  void StartRotateBosses();

  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<FoodTweener>& f) {
    f.Field("defaultSpeed", &FoodTweener::defaultSpeed).Field("damping", &FoodTweener::damping);
  }

 private:
  engine::Routine ChangeDirection();
};

// Smoothed turn towards `desiredRot` about z, as the food holder and swinging decorations do.
void TurnTowards(engine::Transform& t, float desiredRot, float deltaTime, float damping);
