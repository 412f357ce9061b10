#pragma once
// One sector of the fortune wheel: a trigger area that catches the weapon thrown
// into it and pays the sector's prize (five coins once it has paid).
#include "platform/Engine.h"
#include "shell/wheel/FortuneWheel.h"

class FortuneZone : public engine::Component {
 public:
  FortuneWheel::Award startAward = FortuneWheel::Award::oneCoin;
  FortuneWheel::Award currentAward = FortuneWheel::Award::oneCoin;
  engine::Ref<FortuneWheel> wheel;

  void OnEnable() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnHit();
  void CatchWeapon(engine::GameObject& weapon);

 private:
  engine::Routine HitSequence(engine::Ref<engine::GameObject> weapon);
};
