#pragma once
// The cat below the food: plays its sounds as its animation states say and wears
// the costume of the level's place on the map.
#include "foundation/SingleInstance.h"
#include "gameplay/catalogue/Countries.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"

namespace engine {
class Animator;
class AudioSource;
class SkeletonAnimation;
}  // namespace engine


class Cat : public SingleInstance<Cat> {
 public:
  enum class State { licking = 0, cheawing = 1, another = 2, smile = 3 };

  static Cat* Instance() { return Find(); }

  engine::Ref<engine::Animator> catAnimator;
  engine::Ref<engine::AudioSource> lickingSource, chewingSource, meowSource;
  State currentState = State::another;
  engine::Ref<engine::SkeletonAnimation> catSkeletonAnimation;

  void SetSkin(Countries country);
  static const char* SkinOf(Countries country);  // null for a value outside the table

  void Update() override;

  static void Describe(engine::Fields<Cat>& f);

 private:
  void OnLicking();
  void OnLookingUp();
  void OnChewing();
  engine::Routine FadeChewing();
};
