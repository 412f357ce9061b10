/*
 * Runs the home menu: it writes the player's figures into the view, follows the season, language
 * and Facebook session, and answers the buttons. Awake creates the elements, subscribes to the
 * level, player and language events and leaves the object inactive. While the screen is enabled, a
 * routine checks once a second whether a rewarded video is ready and whether the "new" marks still
 * apply. Gold, score and level are read from the Player singleton at each refresh, so a change
 * shows only after UpdateUI runs again. Callbacks that can arrive late hold a Ref to the screen
 * and test it before use.
 */
#include "shell/screens/HomeScreen.h"

#include <algorithm>

#include "foundation/NotYetInGame.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "online/account/AccountSession.h"
#include "online/account/FacebookSession.h"
#include "online/backend/OnlineServer.h"
#include "online/leaderboards/LeaderBoardController.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/AdManager.h"
#include "services/analytics/Analytics.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/LocalizedText.h"
#include "shell/player/Player.h"
#include "shell/player/PlayerEvents.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/map/MapController.h"
#include "shell/screens/ScreenRoutes.h"

using namespace engine;
using namespace engine::ui;

void HomeScreen::Awake() {
  // The language is loaded once per main scene, before any text starts.
  if (LocalizationManager* texts = LocalizationManager::Instance()) localizationLanguage = texts->LoadStoredLanguage();
  // Comes after the language is loaded, because the captions are looked up while the view is
  // built, and before the subscriptions, whose handlers write to the elements made here.
  BuildView();
  Ref<HomeScreen> self(this);
  LevelEvents::Of().showHome.Subscribe([self] { if (HomeScreen* h = self.Get()) h->Show(); }, this);
  LevelEvents::Of().hideHome.Subscribe([self] { if (HomeScreen* h = self.Get()) h->Hide(); }, this);
  PlayerEvents::Of().figuresChanged.Subscribe([self] { if (HomeScreen* h = self.Get()) h->UpdateUI(); }, this);
  if (LocalizationManager* texts = LocalizationManager::Instance()) {
    // The other captions follow the language through FollowLanguage. The Facebook caption's key
    // depends on the session, so it needs a subscription of its own.
    languageSubscription_ = texts->onChangingLanguage.Subscribe(
        [self] {
          if (HomeScreen* h = self.Get()) h->UpdateLoginText();
        },
        this);
  }
  // Shown by the preloading screen.
  if (GameObject* c = cat.Get()) c->SetActive(false);
  gameObject().SetActive(false);
}

void HomeScreen::Start() {
  if (Text* t = levelText.Get()) {
    if (auto* localized = t->GetComponent<LocalizedText>()) {
      Ref<HomeScreen> self(this);
      // The level label is a translated caption with a number appended. UpdateUI composes it again
      // once the caption has loaded, so the number is not lost.
      localized->onLoadedLocalization = [self] {
        if (HomeScreen* h = self.Get()) h->UpdateUI();
      };
    }
  }
  Cat* levelCat = Cat::Instance();
  if (levelCat && levelCat->meowSource && SettingsManager::Instance().isSoundTurnedOn) levelCat->meowSource->Play();
  if (Provided<Analytics>::Get().GameOpenCount() >= kRatingFromLaunch) {
    if (GameObject* prompt = _ratingPrompt.Get()) prompt->SetActive(true);
  }
  UpdateUI();
}

void HomeScreen::OnDestroy() {
  // The level text may be gone before the screen.
  if (Text* t = levelText.Get()) {
    // The text can also outlive the screen, so the callback is taken off it here.
    if (auto* localized = t->GetComponent<LocalizedText>()) localized->onLoadedLocalization = nullptr;
  }
}

// Swaps the two cats: the home's own figure comes on and the level's goes off. Hide does the
// reverse, so the two calls have to stay paired.
void HomeScreen::Show() {
  BaseScreen::Show();
  UpdateUI();
  if (GameObject* c = cat.Get()) c->SetActive(true);
  ShowLevelCat(false);
  RefreshMarkers();
}

void HomeScreen::Hide() {
  BaseScreen::Hide();
  // The home's own cat stands where the food turns: it leaves with the screen, or it
  // would stay in the middle of a challenge started from the challenge menu.
  if (GameObject* c = cat.Get()) c->SetActive(false);
  ShowLevelCat(true);
}

void HomeScreen::OnEnable() {
  // The button starts disabled because the refresher waits before its first check. Even with a
  // video ready, it stays off for about a second after the screen opens.
  if (Button* b = _watchAd.Get()) b->SetInteractable(false);
  // The flag tells whether adRoutine holds a running routine. Stopping that one first keeps two
  // refreshers from running side by side.
  if (refresherRunning_) StopRoutine(adRoutine);
  refresherRunning_ = true;
  adRoutine = StartRoutine(Refresher());
  RefreshMarkers();
  UpdateUI();
  UpdateSkin();
  UpdateLoginText();
}

void HomeScreen::OnDisable() {
  if (refresherRunning_) StopRoutine(adRoutine);
  refresherRunning_ = false;
}

// Has no end of its own: OnDisable, or the next OnEnable, stops it. The ad manager is fetched
// again on each pass, and without one the video button is disabled.
Routine HomeScreen::Refresher() {
  for (;;) {
    co_await WaitForSeconds(1.0f);
    AdManager* ads = AdManager::Instance();
    if (Button* b = _watchAd.Get()) b->SetInteractable(ads && ads->IsRewardedReady());
    RefreshMarkers();
  }
}

void HomeScreen::RefreshMarkers() {
  auto mark = [](const Ref<GameObject>& icon, const char* key) {
    // A mark is visible while its stored value reads 0 and disappears at any other value. This
    // screen only reads these keys.
    if (GameObject* o = icon.Get()) o->SetActive(StoredSettings::GetInt(key) == 0);
  };
  mark(_notificationIcon, keys::kChallangeOpen);
  mark(_notificationIconShop, keys::kShopOpen);
  mark(_notificationIconWeapon, keys::kWeaponOpen);
}

void HomeScreen::UpdateUI() {
  TBM::Player& player = TBM::Player::Instance();
  if (Text* t = score.Get()) t->text = std::to_string(player.score);
  if (Text* t = gold.Get()) t->text = std::to_string(player.gold);
  if (Text* t = levelText.Get()) {
    LocalizationManager* texts = LocalizationManager::Instance();
    // The key comes from the label's LocalizedText when it has one. Without a LocalizationManager
    // the caption comes from Texts and the font is left alone.
    const std::string key = t->GetComponent<LocalizedText>() ? t->GetComponent<LocalizedText>()->key : "levelCaption";
    t->text = (texts ? texts->GetLocalizedValue(key) : Texts::Of(key)) + std::to_string(player.theHighestLevel);
    if (texts) t->font = texts->GetFont();
  }
  if (Image* bar = progressImage.Get()) {
    GameManager* gm = GameManager::Instance();
    size_t levels = gm ? gm->levels.size() : 0;
    // Level 25 of 100 fills 0.25 of the bar. An empty level list gives 0 instead of a division by
    // zero, and level 120 of 100 is held at 1.
    bar->fillAmount = levels == 0 ? 0.0f : std::clamp(float(player.theHighestLevel) / float(levels), 0.0f, 1.0f);
  }
}

void HomeScreen::UpdateSkin() {
  const char* skin = "Normal";
  // Christmas wins should both seasons apply, so exactly one of the three logos is switched on
  // below.
  bool christmas = IsCristmassDays(), valentine = !christmas && IsValentineDays();
  if (christmas) skin = "christmas";
  else if (valentine) skin = "valentine";
  if (GameObject* o = _defaultLog.Get()) o->SetActive(!christmas && !valentine);
  if (GameObject* o = _christamsLogo.Get()) o->SetActive(christmas);
  if (GameObject* o = _valentineLogo.Get()) o->SetActive(valentine);
  if (SkeletonAnimation* figure = _catSkeleton.Get()) figure->SetSkin(skin);
}

// The level's cat figure stays out of the picture while the home screen's own cat is
// there, and is back (active) for the level the home screen makes way for.
void HomeScreen::ShowLevelCat(bool shown) {
  if (Cat* levelCat = Cat::Instance()) levelCat->gameObject().SetActive(shown);
}

void HomeScreen::OnPlayButtonTap() {
  // Nothing in this method calls Hide itself, so the home's cat is switched off first for every
  // path below.
  if (GameObject* c = cat.Get()) c->SetActive(false);
  // The presence of the key decides, not its value. With it the player gets the map, without it
  // the tutorial level.
  if (StoredSettings::HasKey(keys::kFirstLaunch)) {
    if (MapController* map = MapController::Instance()) {
      map->ShowMap();
      return;
    }
    // A scene without the map plays on from the highest level reached.
    LogNotYetInGame("MapController.ShowMap");
    // A highest level of 0 becomes 1. If EnterLevel refuses the level, level 1 is tried instead.
    int level = std::max(1, TBM::Player::Instance().theHighestLevel);
    if (!EnterLevel(level)) EnterLevel(1);
    return;
  }
  // The first play: level 1 in the normal costume, with the tap hint.
  GamePlayManager::isTutorialComplete = false;
  EnterLevel(1);
  // The first play wears the plain costume whatever place level 1 lies in.
  if (Cat* levelCat = Cat::Instance()) levelCat->SetSkin(Countries::Normal);
}

void HomeScreen::OnVideoButtonPressed() {
  if (!Device::isNetworkReachable()) {
    routes::ShowNoInternet();
    return;
  }
  AdManager* ads = AdManager::Instance();
  if (!ads) return;
  Ref<HomeScreen> self(this);
  // The result arrives later, when the screen may be gone. The Ref then drops it, and no gold is
  // added.
  ads->ShowRewardedAd(0, [self](bool success) {
    if (HomeScreen* h = self.Get()) h->AdResult(success);
  });
}

void HomeScreen::AdResult(bool success) {
  if (!success) return;
  if (BaseScreen* continueScreen = routes::Screen(&ScreenManager::continueScreen)) continueScreen->Hide();
  TBM::Player& player = TBM::Player::Instance();
  // With 40 gold the player ends at 50. The new sum is stored at once, and UpdateUI is called
  // directly because no event is raised here.
  player.gold += kVideoReward;
  StoredSettings::SetInt(keys::kGold, player.gold);
  UpdateUI();
}

void HomeScreen::OnShowLeaderboard() {
  if (!OnlineServer::Reachable()) {
    routes::ShowNoInternet();
    return;
  }
  // The controller shows the boards once signed in; a sign-in that fails says so.
  LeaderBoardController::Instance().Authentication([](bool signedIn) {
    if (signedIn) LeaderBoardController::Instance().ShowLeaderBoard();
    else routes::ShowNoInternet();
  });
}

// Works as a toggle: a logged-in player is logged out at once, otherwise a login starts. That
// login has two steps, Facebook first and then the game's account, and the caption is refreshed
// after the second step whether it succeeds or not. Failing the first step changes nothing.
void HomeScreen::OnFacebookLoginClick() {
  FacebookSession& facebook = Provided<FacebookSession>::Get();
  if (facebook.IsLoggedIn()) {
    facebook.Logout();
    UpdateLoginText();
    return;
  }
  if (!facebook.CanLogIn() || !Device::isNetworkReachable()) {
    routes::ShowNoInternet();
    return;
  }
  Ref<HomeScreen> self(this);
  facebook.Login([self](bool loggedIn) {
    if (!loggedIn) return;
    Provided<AccountSession>::Get().FacebookLogin([self](bool success) {
      Log::Error(std::string("Login facebook : ") + (success ? "Succeed" : "Fail"));
      if (HomeScreen* h = self.Get()) h->UpdateLoginText();
    });
  });
}

void HomeScreen::UpdateLoginText() {
  Text* t = facebookButtonText.Get();
  if (!t) return;
  t->text = Texts::Of(Provided<FacebookSession>::Get().IsLoggedIn() ? "logout" : "login");
  // The font is set along with the text, since the current language may bring its own.
  if (LocalizationManager* texts = LocalizationManager::Instance()) t->font = texts->GetFont();
}

void HomeScreen::OnClickSettings() {
  // Home hides only when the other screen was really shown; otherwise it stays, so the player is
  // not left without a menu. The three handlers below keep the same rule.
  if (routes::ShowOrComingSoon(&ScreenManager::settingsScreen, "SettingsScreen.Show")) Hide();
}

void HomeScreen::OnClickChallange() {
  if (routes::ShowOrComingSoon(&ScreenManager::challangeScreen, "ChallangeScreen.Show")) Hide();
}

void HomeScreen::OnClickShop() {
  if (routes::ShowOrComingSoon(&ScreenManager::shopScreen, "ShopScreen.Show")) Hide();
}

void HomeScreen::OnClickWeapons() {
  if (routes::ShowOrComingSoon(&ScreenManager::weaponsScreen, "WeaponScreen.Show")) Hide();
}
