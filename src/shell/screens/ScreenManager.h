#pragma once
// The screen registry of the main scene: every screen and panel, wired in the
// scene. It lends the level the input blocker and the boss-fight banner, and
// shows the no-connection popup when the shell asks for it.
#include "foundation/SingleInstance.h"
#include "gameplay/level/LevelScreens.h"
#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/Fields.h"
#include "shell/screens/BaseScreen.h"

class ScreenManager : public SingleInstance<ScreenManager>, public LevelScreens {
 public:
  static ScreenManager* Instance() { return Find(); }

  // Set before the main scene is (re)loaded: the challenge screen opens instead of the home screen.
  static inline bool SHOW_CHALLANGE = false;

  engine::Ref<BaseScreen> gameScreen, homeScreen, challangeScreen, settingsScreen, continueScreen,
      bossDefeatedScreen, gameOverScreen, _gameOverChallangeScreen, preloadingScreen, weaponsScreen, pauseScreen,
      shopScreen;
  engine::Ref<engine::GameObject> blockScreen;
  engine::Ref<engine::GameObject> bossFightPopup;
  engine::Ref<engine::SkeletonAnimation> bossFightSkeleton;
  engine::Ref<engine::Animator> bossFightAnimator;
  engine::Ref<engine::GameObject> beforeFortuneWheelPopup, noInternetConnectionPopup, onAllLevelsCompletePopup,
      notAwailablePopup, weaponComingSoon, comingSoon;

  void Awake() override;
  // The weapon catalogue is loaded as the registry starts, so the stored weapon is thrown.
  void Start() override;

  // Hides the continue, boss-defeated, game and game-over screens, in that order.
  void HideScreensOnBackToMenu();

  engine::GameObject* BlockScreen() override { return blockScreen.Get(); }
  engine::SkeletonAnimation* BossFightSkeleton() override { return bossFightSkeleton.Get(); }
  engine::Animator* BossFightAnimator() override { return bossFightAnimator.Get(); }
  engine::GameObject* BeforeFortuneWheelPopup() override { return beforeFortuneWheelPopup.Get(); }

  static void Describe(engine::Fields<ScreenManager>& f) {
    f.Field("gameScreen", &ScreenManager::gameScreen)
        .Field("homeScreen", &ScreenManager::homeScreen)
        .Field("challangeScreen", &ScreenManager::challangeScreen)
        .Field("settingsScreen", &ScreenManager::settingsScreen)
        .Field("continueScreen", &ScreenManager::continueScreen)
        .Field("bossDefeatedScreen", &ScreenManager::bossDefeatedScreen)
        .Field("gameOverScreen", &ScreenManager::gameOverScreen)
        .Field("_gameOverChallangeScreen", &ScreenManager::_gameOverChallangeScreen)
        .Field("preloadingScreen", &ScreenManager::preloadingScreen)
        .Field("weaponsScreen", &ScreenManager::weaponsScreen)
        .Field("pauseScreen", &ScreenManager::pauseScreen)
        .Field("shopScreen", &ScreenManager::shopScreen)
        .Field("blockScreen", &ScreenManager::blockScreen)
        .Field("bossFightPopup", &ScreenManager::bossFightPopup)
        .Field("bossFightSkeleton", &ScreenManager::bossFightSkeleton)
        .Field("bossFightAnimator", &ScreenManager::bossFightAnimator)
        .Field("beforeFortuneWheelPopup", &ScreenManager::beforeFortuneWheelPopup)
        .Field("noInternetConnectionPopup", &ScreenManager::noInternetConnectionPopup)
        .Field("onAllLevelsCompletePopup", &ScreenManager::onAllLevelsCompletePopup)
        .Field("notAwailablePopup", &ScreenManager::notAwailablePopup)
        .Field("weaponComingSoon", &ScreenManager::weaponComingSoon)
        .Field("comingSoon", &ScreenManager::comingSoon);
  }
};
