#pragma once
// Small motion components of the scenes: a shadow that stays under a flying piece,
// a spinning decoration, a swinging decoration and an object kept upright.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

// Keeps its object under the parent (a flying piece) without turning with it.
class PieaceShadow : public engine::Component {
 public:
  float _delte = 0.13f;

  void Start() override;
  void Update() override;

  static void Describe(engine::Fields<PieaceShadow>& f) { f.Field("_delte", &PieaceShadow::_delte); }
};

// Spins about its depth axis by a fixed angle every frame, in a direction drawn when enabled.
class Rotation : public engine::Component {
 public:
  float _zAngle = 2;
  float speed = 0.1f;

  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<Rotation>& f) { f.Field("speed", &Rotation::speed); }
};

// Swings back and forth: turns smoothly and reverses every 1.5 to 2.5 seconds.
class Rotator : public engine::Component {
 public:
  float desiredRot = 0;
  float timeBetweenChangeDirection = 0;
  float rotationSpeed = 100;
  float damping = 10;
  float timer = 0;
  float deltaTime = 0;

  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<Rotator>& f) {
    f.Field("timeBetweenChangeDirection", &Rotator::timeBetweenChangeDirection).Field("damping", &Rotator::damping);
  }
};

// Keeps its object upright whatever its parent does.
class RotationFreezer : public engine::Component {
 public:
  engine::Quaternion iniRot{1, 0, 0, 0};

  void Start() override;
  void LateUpdate() override;

  static void Describe(engine::Fields<RotationFreezer>&) {}
};
