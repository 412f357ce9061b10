#pragma once
// The settings: the sound and vibration switches, the language list, the Facebook
// login and the account's sign-out, and the game's Facebook and Instagram pages
// (10 gold the first time each is followed). Opened from the home screen or the
// pause screen; the back button returns to where it came from.
#include <array>
#include <memory>

#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/data/Fields.h"
#include "platform/render/PixelImage.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class SettingsScreen : public BaseScreen {
 public:
  static constexpr int kSocialReward = 10;
  // The list's entries, top to bottom.
  static constexpr std::array<const char*, 5> kLanguages = {"eng", "rus", "ukr", "japanese", "chinese"};

  engine::Ref<engine::ui::Dropdown> languageDropdown;
  engine::Ref<engine::ui::Slider> soundToggle, vibrationToggle;
  engine::Ref<engine::ui::Image> soundFilledImage, vibrationFilledImage;
  engine::Ref<engine::Animator> cryingCat;
  engine::Ref<engine::GameObject> _facebookCoin, _instagramCoin;
  engine::Ref<engine::ui::Text> _facebookLoginButtonText;
  bool FromPause = false;
  std::shared_ptr<engine::PixelImage> _texture;
  engine::Ref<BaseScreen> _pauseScreen, _homeScreen;

  // The buttons, as the player finds them (the switches are buttons over their sliders).
  engine::Ref<engine::ui::Button> backButton, soundButton, vibrationButton, facebookLoginButton, signOutButton,
      facebookPageButton, instagramPageButton;

  void Awake() override;
  void Start() override;
  void Show() override;
  void Hide() override;

  void OnClickBack();
  void UpdateUI();
  void TurnOnSound();
  void TurnOffSound();
  void TurnOnVibration();
  void TurnOffVibration();
  void SoundTrigger();
  void VibrateTrigger();
  void OnChangeLanguage();
  void OnFacebookLoginClick();
  void UpdateLoginMessage();
  void OnFacebookLoadPictureAnduploadClick();
  void AddFacebook();
  void AddInstagram();
  void LogOut();

  static void Describe(engine::Fields<SettingsScreen>& f) {
    f.Field("_pauseScreen", &SettingsScreen::_pauseScreen).Field("_homeScreen", &SettingsScreen::_homeScreen);
  }

 private:
  void BuildView();
  void SetSound(bool on);
  // Pays the first follow of a social page once: `key` goes to 1 and is flushed.
  void RewardFirstFollow(const char* key, engine::GameObject* coin);
  engine::Routine UpdateLoginMessageLater();
};
