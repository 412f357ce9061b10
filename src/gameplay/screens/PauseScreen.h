#pragma once
// The pause screen over a level (or the boss-defeated screen): resume, the sound
// and vibration switches, and the ways out to the map, the challenges, home,
// the weapons and the settings.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class PauseScreen : public BaseScreen {
 public:
  engine::Ref<engine::ui::Button> mapButton;
  engine::Ref<engine::GameObject> soundOffSign, vibrationOffSign;
  engine::Ref<engine::GameObject> _mapButton;        // shown only in simple levels
  engine::Ref<engine::GameObject> _challangeButton;  // shown only in challenges
  engine::Ref<engine::ui::Button> resumeButton, soundButton, vibrationButton, homeButton, weaponsButton,
      settingsButton, challangeButton;

  void Awake() override;
  void Show() override;
  void UpdateUI();

  void TurnOffSound();
  void TurnOnSound();
  void TurnOffVibration();
  void TurnOnVibration();
  void SoundTrigger();
  void VibrateTrigger();
  void BackToPlaying();
  void OpenMap();
  void OpenChallange();
  void OpenHomeMenu();
  void OpenWeaponScreen();
  void OpenSettingsMenu();

  static void Describe(engine::Fields<PauseScreen>&) {}
};
