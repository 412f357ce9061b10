/*
 * Carries out what the settings controls ask for and keeps the controls in step with the stored
 * choices. A tap on a switch reads the stored text and calls the same TurnOn and TurnOff methods
 * that UpdateUI uses to refresh the view. Facebook requests finish later in callbacks, which hold
 * a Ref and check it, since the screen may be gone by then.
 */
#include "shell/screens/SettingsScreen.h"

#include "online/account/AccountSession.h"
#include "online/account/FacebookSession.h"
#include "online/popups/MessagePopups.h"
#include "platform/core/Format.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/analytics/Analytics.h"
#include "services/configuration/GameConfiguration.h"
#include "services/localisation/LocalizationManager.h"
#include "services/sound/GameSounds.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/ScreenRoutes.h"

using namespace engine;

namespace {

// Seconds from the immediate refresh of the login caption to the second one, which catches a
// session state that changed in between.
constexpr float kLoginMessageAgain = 3.0f;

// The app's own link when this device opens such links, else the web address.
void OpenAppOrWeb(const std::string& appLink, const std::string& webAddress) {
  // OpenURL's result is part of the test, so an app link that is accepted but then fails to open
  // still falls through to the web address.
  if (Device::IsOpenableURL(appLink) && Device::OpenURL(appLink)) return;
  Device::OpenURL(webAddress);
}

void SetSwitch(const Ref<ui::Slider>& toggle, const Ref<ui::Image>& fill, bool on) {
  // Setting the value without notifying keeps a refresh of the view from counting as a change by
  // the player.
  if (ui::Slider* s = toggle.Get()) s->SetValueWithoutNotify(on ? 1.0f : 0.0f);
  if (ui::Image* f = fill.Get()) f->fillAmount = on ? 1.0f : 0.0f;
}

}  // namespace

void SettingsScreen::Awake() {
  BuildView();
  // The login caption depends on the session as well as the language, so it is rewritten here when
  // the language changes.
  if (LocalizationManager* texts = LocalizationManager::Instance()) {
    Ref<SettingsScreen> self(this);
    texts->onChangingLanguage.Subscribe(
        [self] {
          if (SettingsScreen* s = self.Get()) s->UpdateLoginMessage();
        },
        this);
  }
  gameObject().SetActive(false);
}

void SettingsScreen::Start() {
  const std::string stored = StoredSettings::GetString(keys::kLanguage);
  for (size_t i = 0; i < kLanguages.size(); ++i) {
    // A stored "ukr" selects entry 2; an unknown or empty value leaves the list as it was.
    // Notifying would run OnChangeLanguage, with its button sound and a reload of the texts.
    if (stored == kLanguages[i] && languageDropdown) languageDropdown->SetValueWithoutNotify(int(i));
  }
}

void SettingsScreen::Show() {
  BaseScreen::Show();
  if (Animator* a = cryingCat.Get()) a->Play("IdleToCry");
  UpdateUI();
  // The coin shows under the same condition on which RewardFirstFollow pays, a stored 0, so a
  // visible coin means an unpaid reward.
  if (GameObject* coin = _facebookCoin.Get()) coin->SetActive(StoredSettings::GetInt(keys::kFacebookOpen) == 0);
  if (GameObject* coin = _instagramCoin.Get()) coin->SetActive(StoredSettings::GetInt(keys::kInstagramOpen) == 0);
  UpdateLoginMessage();
}

void SettingsScreen::Hide() {
  BaseScreen::Hide();
  if (Animator* a = cryingCat.Get()) a->Play("Idle2");
}

void SettingsScreen::OnClickBack() {
  Hide();
  // Coming from the pause screen, closing this one is enough. The flag is cleared so that the next
  // visit, from the home screen, returns there.
  if (FromPause) {
    FromPause = false;
    return;
  }
  // A home screen wired directly into this component wins over the registry's.
  BaseScreen* home = _homeScreen ? _homeScreen.Get() : routes::Screen(&ScreenManager::homeScreen);
  if (home) home->Show();
}

// A refresh is not read-only: it goes through the TurnOn and TurnOff methods, so the sound setting
// is stored again and the music volume updated each time the screen is shown.
void SettingsScreen::UpdateUI() {
  SettingsManager& settings = SettingsManager::Instance();
  if (settings.isSoundTurnedOn) TurnOnSound();
  else TurnOffSound();
  if (settings.isVibrationTurnedOn) TurnOnVibration();
  else TurnOffVibration();
}

void SettingsScreen::TurnOnSound() { SetSound(true); }
void SettingsScreen::TurnOffSound() { SetSound(false); }

void SettingsScreen::SetSound(bool on) {
  // The stored text and the flag must change together, because SoundTrigger decides by the first
  // and UpdateUI by the second.
  StoredSettings::SetString(keys::kSound, on ? "on" : "off");
  SettingsManager& settings = SettingsManager::Instance();
  settings.isSoundTurnedOn = on;
  settings.UpdateSound();
  SetSwitch(soundToggle, soundFilledImage, on);
  Provided<GameSounds>::Get().UpdateMusicVolume();
}

void SettingsScreen::TurnOnVibration() {
  SettingsManager::Instance().TurnOnVibration();
  SetSwitch(vibrationToggle, vibrationFilledImage, true);
}

void SettingsScreen::TurnOffVibration() {
  SettingsManager::Instance().TurnOffVibration();
  SetSwitch(vibrationToggle, vibrationFilledImage, false);
}

// Any stored value other than "on" or "off" makes the tap do nothing. Show prevents that for the
// sound, as its UpdateUI has stored one of the two.
void SettingsScreen::SoundTrigger() {
  const std::string sound = StoredSettings::GetString(keys::kSound);
  if (sound == "on") TurnOffSound();
  else if (sound == "off") TurnOnSound();
}

void SettingsScreen::VibrateTrigger() {
  const std::string vibration = StoredSettings::GetString(keys::kVibration);
  if (vibration == "on") {
    TurnOffVibration();
  } else if (vibration == "off") {
    TurnOnVibration();
    // The sample buzz belongs to the player's tap only; UpdateUI calls TurnOnVibration directly
    // and never reaches this line.
    SettingsManager::Instance().PlayPeekVibration();
  }
}

void SettingsScreen::OnChangeLanguage() {
  SettingsManager::Instance().PlayButtonSound();
  ui::Dropdown* list = languageDropdown.Get();
  LocalizationManager* texts = LocalizationManager::Instance();
  // Both ends are checked before the cast to size_t, where -1 would turn into a huge index.
  if (!list || !texts || list->value() < 0 || list->value() >= int(kLanguages.size())) return;
  texts->LoadLocalizedText(kLanguages[size_t(list->value())]);
}

void SettingsScreen::OnFacebookLoginClick() {
  FacebookSession& facebook = Provided<FacebookSession>::Get();
  if (facebook.IsLoggedIn()) {
    facebook.Logout();
    UpdateLoginMessage();
    StartRoutine(UpdateLoginMessageLater());
    return;
  }
  if (!facebook.CanLogIn() || !Device::isNetworkReachable()) {
    routes::ShowNoInternet();
    return;
  }
  Ref<SettingsScreen> self(this);
  facebook.Login([self](bool success) {
    // The result is announced even when the settings screen no longer exists; only the steps after
    // it need the screen.
    Provided<MessagePopups>::Get().ShowMessage(
        Format("You {0} login in facebook", success ? "succeed" : "failed"), nullptr);
    SettingsScreen* s = self.Get();
    if (!success || !s) return;
    s->OnFacebookLoadPictureAnduploadClick();
    s->UpdateLoginMessage();
    s->StartRoutine(s->UpdateLoginMessageLater());
  });
}

Routine SettingsScreen::UpdateLoginMessageLater() {
  co_await WaitForSeconds(kLoginMessageAgain);
  UpdateLoginMessage();
}

void SettingsScreen::UpdateLoginMessage() {
  ui::Text* t = _facebookLoginButtonText.Get();
  if (!t) return;
  t->text = Texts::Of(Provided<FacebookSession>::Get().IsLoggedIn() ? "logout" : "login");
  // The font goes with the language, so it is set together with the text.
  if (LocalizationManager* texts = LocalizationManager::Instance()) t->font = texts->GetFont();
}

void SettingsScreen::OnFacebookLoadPictureAnduploadClick() {
  FacebookSession& facebook = Provided<FacebookSession>::Get();
  if (!facebook.IsLoggedIn()) return;
  Ref<SettingsScreen> self(this);
  // The name itself is not used; its arrival starts the picture request.
  facebook.GetUserName([self](const std::string&) {
    Provided<FacebookSession>::Get().GetUserPicture([self](FacebookSession::Picture picture) {
      SettingsScreen* s = self.Get();
      if (!s || !picture || picture->empty()) return;
      // A copy of our own, in straight RGBA, of the same size.
      auto copy = std::make_shared<PixelImage>();
      copy->width = picture->width;
      copy->height = picture->height;
      copy->rgba.assign(picture->rgba.begin(), picture->rgba.end());
      // Forces the buffer to exactly four bytes per pixel: a 2 by 2 picture gets 16, with missing
      // bytes filled with zero and surplus ones cut off.
      copy->rgba.resize(size_t(copy->width) * size_t(copy->height) * 4, 0);
      s->_texture = std::move(copy);
    });
  });
}

// With 50 gold and a stored 0, the first call leaves 60 gold and a 1; later calls find the 1 and
// pay nothing.
void SettingsScreen::RewardFirstFollow(const char* key, GameObject* coin) {
  if (StoredSettings::GetInt(key) == 0) {
    TBM::Player& player = TBM::Player::Instance();
    player.gold += kSocialReward;
    StoredSettings::SetInt(keys::kGold, player.gold);
    UpdateUI();
  }
  StoredSettings::SetInt(key, 1);
  // One save after both values are set, so the gold and the mark that it was paid are flushed
  // together.
  StoredSettings::Save();
  if (coin) coin->SetActive(false);
}

void SettingsScreen::AddFacebook() {
  const GameConfiguration& config = GameConfiguration::Current();
  OpenAppOrWeb("fb://page/" + PercentEncode(config.facebookPageId), config.facebookPageUrl);
  RewardFirstFollow(keys::kFacebookOpen, _facebookCoin.Get());
  Provided<Analytics>::Get().FacebookClick();
}

void SettingsScreen::AddInstagram() {
  const GameConfiguration& config = GameConfiguration::Current();
  OpenAppOrWeb("instagram://user?username=" + PercentEncode(config.instagramAccount), config.instagramPageUrl);
  RewardFirstFollow(keys::kInstagramOpen, _instagramCoin.Get());
  Provided<Analytics>::Get().InstagramClick();
}

void SettingsScreen::LogOut() {
  AccountSession& account = Provided<AccountSession>::Get();
  // This concerns the game account; the Facebook session has its own logout in
  // OnFacebookLoginClick.
  if (!account.Connected()) {
    routes::ShowNoInternet();
    return;
  }
  account.SignOut(nullptr);
}
