#pragma once
// The end of a lost simple level: the run's score, the best score and the level,
// the progress reached, a rewarded video for gold (offered on every second
// opening, once per screen), sharing, weapons, and the ways on: again, the map, back, the shop.
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class GameOverScreen : public BaseScreen {
 public:
  // --- scene values ---
  engine::Ref<engine::GameObject> _pauseScreen;
  int rewardCount = 25;

  // --- built with the screen ---
  engine::Ref<engine::ui::Text> scoreText, highscoreText, highscoreNumber, levelText, levelNumber, goldText,
      levelSliderText, rewardButtonText;
  engine::Ref<engine::ui::Image> levelSliderImage;
  engine::Ref<engine::ui::Button> rewardButton, mapButton, playAgainButton, backButton, shareButton, shopButton,
      changeWeaponButton;
  engine::Ref<engine::GameObject> _changeWeapon;
  std::string highscoreLocalizedWord, levelLocalizedWord;
  bool IsRewardAvailable = true;
  int GameOverOpenCount = 1;

  void Awake() override;
  void Show() override;
  void UpdateUI();
  void OnTapRewardButton();
  void GetReward();
  void Share();
  void PlayAgain();
  void BackToMap();
  void OnTapBackButton();
  void OnClickShop();

  static void Describe(engine::Fields<GameOverScreen>& f) {
    f.Field("_pauseScreen", &GameOverScreen::_pauseScreen).Field("rewardCount", &GameOverScreen::rewardCount);
  }

 private:
  int _runScore = 0;
};
