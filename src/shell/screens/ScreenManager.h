#pragma once
// The screen registry of the main scene. For now it holds the full-screen input
// blocker and the boss-fight banner; the screens join it later.
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"

#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"

class ScreenManager : public SingleInstance<ScreenManager> {
 public:
  static ScreenManager* Instance() { return Find(); }

  engine::Ref<engine::GameObject> blockScreen;
  engine::Ref<engine::SkeletonAnimation> bossFightSkeleton;
  engine::Ref<engine::Animator> bossFightAnimator;


  static void Describe(engine::Fields<ScreenManager>& f) {
    f.Field("blockScreen", &ScreenManager::blockScreen)
        .Field("bossFightSkeleton", &ScreenManager::bossFightSkeleton)
        .Field("bossFightAnimator", &ScreenManager::bossFightAnimator);
  }
};
