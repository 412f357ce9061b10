#pragma once
// The continue offer when the lives ran out (once per simple level): a countdown
// ring, pay with gold, watch a video, or no thanks; a crying cat. The countdown
// running out ends the level as the refusal does.
#include <functional>

#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class Animator;
}

class ContinueScreen : public BaseScreen {
 public:
  // --- scene values ---
  float countdownTime = 7;
  int priceForContinue = 30;
  engine::Ref<engine::GameObject> _catInMainScreen;
  engine::Ref<engine::AudioSource> coundownSound;

  // --- built with the screen ---
  engine::Ref<engine::ui::Image> countdownImage, levelSliderImage;
  engine::Ref<engine::ui::Text> spendGoldButtonText, levelSliderText, goldText;
  engine::Ref<engine::Animator> videoButtonAnimator, cryingCatAnimator;
  engine::Ref<engine::ui::Button> maxHealthButton, _watchAd, noThanksButton;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void Show() override;
  void Hide() override;
  void UpdateUI();
  void OnClickNoThanks();
  void OnBuyContinueByGold();
  void OnWatchingVideo();
  void ContinueToPlay();

  bool countdownRunning() const { return _countdownRoutine.IsRunning(); }

  static void Describe(engine::Fields<ContinueScreen>& f) {
    f.Field("countdownTime", &ContinueScreen::countdownTime)
        .Field("priceForContinue", &ContinueScreen::priceForContinue)
        .Field("_catInMainScreen", &ContinueScreen::_catInMainScreen)
        .Field("coundownSound", &ContinueScreen::coundownSound);
  }

 private:
  engine::Routine Countdown();
  engine::Routine UpdateVideoButton();
  void StopCountdown();
  void ResetVideoButton();
  // The two video answers: what a watched video grants, and what a failed one does.
  std::function<void()> _onVideoWatched;
  void OnVideoAnswer(bool watched);
  engine::RoutineHandle _countdownRoutine, _buttonRoutine;
  int _localisationSubscription = 0;
};
