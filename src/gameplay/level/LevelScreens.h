#pragma once
// What a level uses of the screen registry: the full-screen input blocker, the
// boss-fight banner and the fortune wheel's banner. The screen registry provides it (Provided<LevelScreens>);
// without one the level plays on without them.
#include "foundation/Provided.h"

namespace engine {
class Animator;
class GameObject;
class SkeletonAnimation;
}  // namespace engine

class LevelScreens {
 public:
  virtual ~LevelScreens() = default;
  virtual engine::GameObject* BlockScreen() = 0;
  virtual engine::SkeletonAnimation* BossFightSkeleton() = 0;
  virtual engine::Animator* BossFightAnimator() = 0;
  // The banner that opens the fortune wheel; none in a registry without one.
  virtual engine::GameObject* BeforeFortuneWheelPopup() { return nullptr; }
};
