#pragma once
// Where a thrown weapon reports when no level controller runs: the online race
// controller provides this (Provided<ThrowSettlement>) in the network scene.
// Without either, a throw settles nothing.
#include "foundation/Provided.h"

namespace engine {
class GameObject;
}
class Weapon;

class ThrowSettlement {
 public:
  virtual ~ThrowSettlement() = default;
  // The weapon reached the wall: score the throw, a life when it cut nothing.
  virtual void SettleThrow(Weapon& weapon) = 0;
  virtual void OnMishit(int lostLifes) = 0;
  virtual void OnBombExplosion(engine::GameObject& bomb) = 0;
  // The throw in flight cut `count` pieces so far (0 after a ricochet).
  virtual void SetPiecesOnKnife(int count) = 0;
};
