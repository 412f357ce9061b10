#pragma once
// A broken bit of a cut piece: kicked away, hangs for half a second, then flies
// into the cat's mouth and goes back into the pool.
#include "platform/Engine.h"
#include "platform/core/Countdown.h"
#include "platform/data/Fields.h"

namespace engine {
class Rigidbody2D;
}

class BeatenFoodPiece : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float rotationSpeed = 3;
  float speed = 600;  // units per second; templates set what fits their scene
  bool woveToCat = false;
  engine::Vector2 forceDirection{0, 0};
  engine::Ref<engine::Rigidbody2D> pieceBody;
  engine::Quaternion defaultRotation{1, 0, 0, 0};
  // Made for a flying piece rather than taken from the pool: it goes when it arrives.
  bool madeForFlyingPiece = false;
  engine::PrefabRef madeFrom;  // its prefab, for the level's spare bits

  // Back into the pool; true while other bits are still on their way.
  bool DeletePiece();

  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<BeatenFoodPiece>& f) {
    f.Field("rotationSpeed", &BeatenFoodPiece::rotationSpeed)
        .Field("speed", &BeatenFoodPiece::speed)
        .Field("forceDirection", &BeatenFoodPiece::forceDirection);
  }

 private:
  // The half-second hang before the flight, timed in Update: a bit cut in play makes no routine.
  engine::Countdown hang_;
};
