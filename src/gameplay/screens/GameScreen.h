#pragma once
// The head-up screen of a level: lives as hearts, score, gold, the level caption
// and progress bar of a simple level, or the challenge header with its clock,
// which ticks and then rings near the end. It stays up behind the continue and
// pause screens; the level ends hide it.
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class Animator;
}

class GameScreen : public BaseScreen {
 public:
  // --- scene values ---
  engine::Ref<engine::GameObject> _timeTickAudio, _timeAlarmAudio;  // their activation plays the sound
  engine::Ref<engine::SpriteRenderer> _bgImage, _bgPaternImage;

  // --- built with the screen ---
  engine::Ref<engine::ui::Text> score, gold, levelText, levelTextTime, _timeText;
  std::vector<engine::Ref<engine::ui::Image>> lifes;
  engine::Ref<engine::ui::Image> progressBar, progressBarTime;
  engine::Ref<engine::GameObject> _levelMain, _levelTime;
  engine::Ref<engine::Animator> _timeAnimator;
  engine::Ref<engine::ui::Button> pauseButton;

  // Leaving the application opens the pause screen; down while a video is on screen.
  bool showPauseScreen = true;
  std::string testMessage;
  bool _alloAnimation = true;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  void Show() override;
  void Hide() override;
  void UpdateUI();
  void UpdateLives();
  void UpdateProgress(const std::string& message, bool forceSet);
  void UpdateBG(const std::string& bgSprite, const std::string& paternBG);
  void UpdateTime(float time, bool show);
  void ShowPauseScreen();
  // Moves both bars from where they are to `currentValue` over `time` seconds.
  void UpdateLevelSlider(float currentValue, float time);

  // The registered game screen's flag (nothing without one).
  static void SetShowPauseScreen(bool value);

  static void Describe(engine::Fields<GameScreen>& f) {
    f.Field("_timeTickAudio", &GameScreen::_timeTickAudio)
        .Field("_timeAlarmAudio", &GameScreen::_timeAlarmAudio)
        .Field("_bgImage", &GameScreen::_bgImage)
        .Field("_bgPaternImage", &GameScreen::_bgPaternImage);
  }

 private:
  void Build();
  void SetBars(float value);
  void SetCaptions(const std::string& caption);
  // The bar's glide (done in Update: no routine frame per redraw).
  bool _sliding = false;
  float _slideFrom = 0, _slideTo = 0, _slideTime = 0, _slideElapsed = 0;
  int _localisationSubscription = 0;
  int _shownScore = -1, _shownGold = -1;
};
