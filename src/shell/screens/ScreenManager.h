#pragma once
// The screen registry of the main scene. For now it holds the full-screen input
// blocker and the boss-fight banner, which it lends to the level; the screens
// join it later.
#include "foundation/SingleInstance.h"
#include "gameplay/level/LevelScreens.h"
#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/Fields.h"

class ScreenManager : public SingleInstance<ScreenManager>, public LevelScreens {
 public:
  static ScreenManager* Instance() { return Find(); }

  engine::Ref<engine::GameObject> blockScreen;
  engine::Ref<engine::SkeletonAnimation> bossFightSkeleton;
  engine::Ref<engine::Animator> bossFightAnimator;

  void Awake() override { Provided<LevelScreens>::Provide(*this, this); }

  engine::GameObject* BlockScreen() override { return blockScreen.Get(); }
  engine::SkeletonAnimation* BossFightSkeleton() override { return bossFightSkeleton.Get(); }
  engine::Animator* BossFightAnimator() override { return bossFightAnimator.Get(); }

  static void Describe(engine::Fields<ScreenManager>& f) {
    f.Field("blockScreen", &ScreenManager::blockScreen)
        .Field("bossFightSkeleton", &ScreenManager::bossFightSkeleton)
        .Field("bossFightAnimator", &ScreenManager::bossFightAnimator);
  }
};
