#pragma once
// The end of a time or a boss challenge, won or lost: the kind's background, panel
// and icon, the cat smiling (with confetti) or crying, the challenge's number, and
// the ways on: next or again, a video for lives on every second loss, home, back, the shop.
#include <string>

#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class Animator;
}

class GameOverChallangeScreen : public BaseScreen {
 public:
  // --- scene values ---
  engine::AssetPath _bossSprite, _timeSprite, _timePaternSprite, _bossPaternSprite, _bossPanelSprite,
      _timePanelSprite;
  engine::AssetPath _catAnimationContr, _catCryAnimationContr;  // the happy and the crying set
  engine::Ref<engine::AudioSource> _gameOverAudio, _gameWinAudio;

  // --- built with the screen ---
  engine::Ref<engine::ui::Text> goldText, _titleText, _descriptionText;
  engine::Ref<engine::ui::Image> _bgMain, _bgMainPatern, _panelImage, _bossIconImage, _timeIconImage;
  engine::Ref<engine::GameObject> _winButton, _confettiObject, _homeButton, _againButton, _wathAdFroHeard;
  engine::Ref<engine::GameObject> _catSkeleton;
  engine::Ref<engine::Animator> _catAnimation;
  engine::Ref<engine::ui::Button> backButton, shopButton;
  int GameOverOpenCount = 1;
  std::string _currentAnimation;

  void Awake() override;
  void OnEnable() override;

  void ShowTime(bool win);
  void ShowBoss(bool win);
  void OnPlayAgain();
  void OnPlayNext();
  void OnTapBackButton();
  void OnBackToMainMenu();
  void OnGetLifeByVideo();
  void OnClickShop();

  // The cat's costume on this screen: "Normal" or "boss".
  const std::string& catSkin() const { return _catSkin; }

  static void Describe(engine::Fields<GameOverChallangeScreen>& f) {
    f.Field("_bossSprite", &GameOverChallangeScreen::_bossSprite)
        .Field("_timeSprite", &GameOverChallangeScreen::_timeSprite)
        .Field("_timePaternSprite", &GameOverChallangeScreen::_timePaternSprite)
        .Field("_bossPaternSprite", &GameOverChallangeScreen::_bossPaternSprite)
        .Field("_bossPanelSprite", &GameOverChallangeScreen::_bossPanelSprite)
        .Field("_timePanelSprite", &GameOverChallangeScreen::_timePanelSprite)
        .Field("_catAnimationContr", &GameOverChallangeScreen::_catAnimationContr)
        .Field("_catCryAnimationContr", &GameOverChallangeScreen::_catCryAnimationContr)
        .Field("_gameOverAudio", &GameOverChallangeScreen::_gameOverAudio)
        .Field("_gameWinAudio", &GameOverChallangeScreen::_gameWinAudio);
  }

 private:
  struct Kind {
    const engine::AssetPath &background, &pattern, &panel;
    const char* titleKey;
    const char* catSkin;
    int number;
    bool time;
  };
  void ShowKind(const Kind& kind, bool win);
  void SetCatSkin(const std::string& skin);
  std::string _catSkin = "Normal";
  engine::Ref<engine::GameObject> _bossHat;
};
