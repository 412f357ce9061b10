#pragma once
// The shop: the gold balance, a video for gold and a video for a full set of
// lives, and a back button that returns to wherever the shop was opened from
// (a challenge's end, the challenge menu, the weapons screen, a game-over screen,
// the home screen). In the network scene it returns through a callback.
#include <functional>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

namespace engine {
class Animator;
}

class ShopScreen : public BaseScreen {
 public:
  static constexpr int kGoldForVideo = 10;
  int sortingOrder = 45;
  bool _isMainScene = true;

  engine::Ref<engine::ui::Text> goldText;
  engine::Ref<engine::Animator> _heartAnimation;
  engine::Ref<engine::ui::Button> backButton, coinVideoButton, lifeVideoButton;
  bool _isFromShop = false, _isFromGameOver = false, _weapon = false, _challange = false, _challangeGameOver = false;
  std::function<void()> _onClickBack;
  // The reward of the video being shown; one video pays one reward.
  std::function<void()> onAdvertisementFinished;

  void Awake() override;
  void OnEnable() override;

  void Show() override;
  void ShowScreen(std::function<void()> onClickBack);
  void OnClickBackNetwork();
  void ShowFromChallangeGameOver() { _challangeGameOver = true; }
  void ShowFromChallange() { _challange = true; }
  void ShowFromWeapon() { _weapon = true; }
  void UpdateUI();
  void OnGetCoinByVideo();
  void OnGetLifeByVideo();
  void AdResult(bool success);
  void OnClickBack();

  static void Describe(engine::Fields<ShopScreen>& f) {
    f.Field("sortingOrder", &ShopScreen::sortingOrder).Field("_isMainScene", &ShopScreen::_isMainScene);
  }

 private:
  void Build();
  void AskForVideo(std::function<void()> reward);
};
