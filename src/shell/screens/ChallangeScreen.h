#pragma once
// The challenge menu: the current time challenge and the current boss challenge,
// each with its number, the player's gold, and the two online plays (one-to-one
// and with friends). Reached from home, from the pause screen of a challenge and
// from the challenge end screens; back leads home.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class ChallangeScreen : public BaseScreen {
 public:
  // --- built with the screen ---
  engine::Ref<engine::ui::Text> _challangeLevelText, _challangeLevelBossText, goldText;
  engine::Ref<engine::ui::Button> timeButton, bossButton, oneToOneButton, friendsButton, backButton;
  bool _isGame = false;  // opened from a level (the pause screen)

  void Awake() override;
  void OnEnable() override;

  void Show() override;
  void Hide() override;
  void ShowFromGame();
  void OnClickBack();
  void OnTimeChallangeClick();
  void OnBossChallange();
  void OnMultiplyaerOneToOne();
  void OnMultiplayerWithFriends();

  // The cat's costume for the chosen kind comes with the challenge's start (EnterChallenge).
  static void Describe(engine::Fields<ChallangeScreen>&) {}

 private:
  void UpdateTexts();
};
