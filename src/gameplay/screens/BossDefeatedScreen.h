#pragma once
// After the boss of a simple level: the "defeated" banner, the level's bar, score
// and lives, three offers to raise the lives (gold, more gold, a video), the
// count of bosses towards the fortune wheel, and next. Every few bosses a video
// is shown on its own.
#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class Animator;
class SkeletonAnimation;
}  // namespace engine

class BossDefeatedScreen : public BaseScreen {
 public:
  // --- scene values ---
  int killedBossForFortuneWheel = 3;
  int killedBossForAdvertisement = 3;
  float timeForUpdateSlider = 1;
  int priceForMaxHealth = 30;
  int priceForMaxHealthAndOneMore = 40;

  int killedBossesCounter_Advertisement = 0;

  // --- built with the screen ---
  engine::Ref<engine::ui::Image> bossKilledSlider, progressBar;
  engine::Ref<engine::ui::Button> maxHeathAndOneMoreButtonsByVideo, maxHeathAndOneMoreButtonsByGold, maxHealthButton,
      nextButton, pauseButton;
  std::vector<engine::Ref<engine::ui::Image>> lifes;
  engine::Ref<engine::ui::Text> maxHealthPriceText, maxHeathAndOneMorePriceText, goldText, scoreText, levelText,
      bossCountText;
  engine::Ref<engine::Animator> _defeatAnimator;
  engine::Ref<engine::SkeletonAnimation> _defeatBanner;

  void Awake() override;
  void Update() override;

  void Show() override;
  void UpdateUI();
  void MaxHealthByGold();
  void MaxAndOneMoreHealthByGold();
  void IncreaseHealth(int lifeCount);
  void MaxHealthByVideo();
  void AdShowed(bool watched);
  void Next();
  void ShowPauseScreen();

  static void Describe(engine::Fields<BossDefeatedScreen>& f) {
    f.Field("killedBossForFortuneWheel", &BossDefeatedScreen::killedBossForFortuneWheel)
        .Field("killedBossForAdvertisement", &BossDefeatedScreen::killedBossForAdvertisement)
        .Field("timeForUpdateSlider", &BossDefeatedScreen::timeForUpdateSlider)
        .Field("priceForMaxHealth", &BossDefeatedScreen::priceForMaxHealth)
        .Field("priceForMaxHealthAndOneMore", &BossDefeatedScreen::priceForMaxHealthAndOneMore);
  }

 private:
  void BuildOffers(engine::Transform& panel);
  void PayForLives(int price, int lives);
  std::function<void(int)> _onVideoWatched;
  // The boss count's glide (done in Update).
  bool _sliding = false;
  float _slideFrom = 0, _slideTo = 0, _slideElapsed = 0;
};
