#pragma once
// Turns the fortune wheel: it speeds up from rest to `defaultSpeed` over
// `accelerationTime` (no throw meanwhile), then keeps turning; the wheel's angle
// follows the wanted one with `damping`, so a stop eases out.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class Tweener : public engine::Component {
 public:
  float desiredRot = 0;
  float defaultSpeed = 160;
  float rotationSpeed = 0;
  float damping = 10;
  float deltaTime = 0;
  float accelerationTime = 2;

  void StartRotate();
  bool accelerating() const { return speedIncreasing.IsRunning(); }

  void OnEnable() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::Fields<Tweener>& f) {
    f.Field("defaultSpeed", &Tweener::defaultSpeed)
        .Field("damping", &Tweener::damping)
        .Field("accelerationTime", &Tweener::accelerationTime);
  }

  engine::RoutineHandle speedIncreasing;

 private:
  engine::Routine Accelerate();
  float _angle = 0;  // the wheel's turn about the view axis, degrees
};

// The level's throw input (its tap surface), on or off.
void SetThrowInput(bool on);
