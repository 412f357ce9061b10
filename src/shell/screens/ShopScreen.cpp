/*
 * Runs the shop, where a watched video pays gold or a life. Both offers go through AskForVideo,
 * which parks the reward until AdResult hears how the video ended. Flags such as _challange and
 * _weapon record where the shop was opened from, and OnClickBack uses them to pick the screen to
 * return to. Outside the main scene a callback given to ShowScreen takes that role.
 */
#include "shell/screens/ShopScreen.h"

#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/animation/Animator.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/AdManager.h"
#include "services/analytics/Analytics.h"
#include "services/localisation/Texts.h"
#include "shell/player/Player.h"
#include "shell/player/PlayerEvents.h"
#include "shell/player/StoredKeys.h"
#include "shell/scenes/ShellEvents.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ShellScreenKit.h"
#include "shell/screens/WeaponsScreen.h"

using namespace engine;
using namespace engine::ui;
using levelscreens::IsActive;

namespace {
Image* Pic(Transform& parent, const char* name, const std::string& svg, Vector2 at, Vector2 size) {
  Image* image = CreatePicture(parent, name, svg, at, size);
  // Pictures lie on top of buttons here, so they must let taps through.
  image->raycastTarget = false;
  return image;
}

BaseScreen* Registered(Ref<BaseScreen> ScreenManager::*field) {
  ScreenManager* m = ScreenManager::Instance();
  return m ? (m->*field).Get() : nullptr;
}
}  // namespace

void ShopScreen::Awake() {
  Build();
  // The view is complete before the shop closes itself, ready for the first Show.
  gameObject().SetActive(false);
}

void ShopScreen::Build() {
  Transform& root = shellscreens::FullScreen(*this, sortingOrder);

  backButton = CreateButton(root, "Back", "", {-440, 840}, {150, 150}, theme::kSecondary);
  Pic(backButton->transform(), "Icon", "art/ui/back.svg", {0, 0}, {96, 96});
  shellscreens::Outlined(root, "Title", Texts::Of("shop"), 96, {0, 840}, {560, 130});
  Pic(root, "Cart", "art/ui/cart.svg", {0, 560}, {300, 300});

  goldText = shellscreens::GoldPurse(root, {0, 300}, {480, 160}, 84);

  // Two offers, each a card with its reward and a video button.
  auto offer = [&root](const char* name, float y, const Color& colour) {
    Image* card = CreatePanel(root, name, {0, y}, {900, 330});
    card->raycastTarget = false;
    Button* b = CreateButton(card->transform(), "Watch", "", {200, 0}, {380, 170}, colour);
    Pic(b->transform(), "Video", "art/ui/video.svg", {-110, 0}, {100, 100});
    shellscreens::Outlined(b->transform(), "Label", Texts::Of("watchVideo"), 34, {50, 0}, {240, 120})->wrap = true;
    return std::pair<Image*, Button*>(card, b);
  };
  auto [coinCard, coinButton] = offer("CoinOffer", -80, theme::kPrimary);
  Pic(coinCard->transform(), "Coins", "art/wheel/three_coins.svg", {-300, 0}, {180, 180});
  shellscreens::Outlined(coinCard->transform(), "Reward", "+" + std::to_string(kGoldForVideo), 72, {-120, 0}, {170, 110});
  coinVideoButton = coinButton;

  auto [lifeCard, lifeButton] = offer("LifeOffer", -470, theme::kSecondary);
  GameObject* hearts = CreateElement(lifeCard->transform(), "Hearts", {-230, 0}, {330, 120});
  // Hearts of 100 at x -105, 0 and 105 leave gaps of 5 and fit the 330 wide group, which is what
  // the animator sits on.
  for (int i = 0; i < 3; ++i) Pic(hearts->transform(), ("Heart" + std::to_string(i)).c_str(), "art/ui/heart.svg", {-105.0f + 105.0f * i, 0}, {100, 100});
  _heartAnimation = hearts->AddComponent<Animator>();
  _heartAnimation->LoadController("animations/shop/hearts.json");
  lifeVideoButton = lifeButton;

  Ref<ShopScreen> self(this);
  backButton->onClick.AddListener([self] {
    // The scene kind is read at the tap, not while building, so _isMainScene may still be set
    // after Awake.
    if (ShopScreen* s = self.Get()) s->_isMainScene ? s->OnClickBack() : s->OnClickBackNetwork();
  });
  coinVideoButton->onClick.AddListener([self] {
    if (ShopScreen* s = self.Get()) s->OnGetCoinByVideo();
  });
  lifeVideoButton->onClick.AddListener([self] {
    if (ShopScreen* s = self.Get()) s->OnGetLifeByVideo();
  });
}

void ShopScreen::OnEnable() {
  if (_heartAnimation) _heartAnimation->Play("HeartSequance");
  StoredSettings::SetInt(keys::kShopOpen, 1);
  StoredSettings::Save();
}

void ShopScreen::Show() {
  BaseScreen::Show();
  UpdateUI();
  Provided<Analytics>::Get().StartShop();
  Provided<Analytics>::Get().ClickOnShop();
  if (BaseScreen* end = Registered(&ScreenManager::_gameOverChallangeScreen)) {
    // Must be read before the Hide below, which would make the answer false. It lets OnClickBack
    // bring the challenge's end screen back.
    _isFromShop = IsActive(end);
    end->Hide();
  }
  if (_isMainScene) LevelEvents::Of().hideHome.Raise();
}

void ShopScreen::ShowScreen(std::function<void()> onClickBack) {
  // Stored before the shop opens and kept after use, so it stays in force until the next
  // ShowScreen replaces it.
  _onClickBack = std::move(onClickBack);
  Show();
}

void ShopScreen::OnClickBackNetwork() {
  gameObject().SetActive(false);
  // Runs a copy, since the callback may open the shop again with another callback and so replace
  // the member while it is being called.
  if (auto back = _onClickBack) back();
}

void ShopScreen::UpdateUI() {
  if (goldText) goldText->text = std::to_string(TBM::Player::Instance().gold);
  // Gold shown elsewhere in the main scene is refreshed through this event rather than by direct
  // calls.
  if (_isMainScene) PlayerEvents::Of().figuresChanged.Raise();
}

// The reward is stored only once an advertisement can be shown. A refused request, whether
// offline, not ready or during a running video, leaves the reward of the current one untouched.
void ShopScreen::AskForVideo(std::function<void()> reward) {
  if (!Device::isNetworkReachable()) {
    ShellEvents::Of().showNoInternetConnection.Raise();
    return;
  }
  AdManager* ads = AdManager::Find();
  if (!ads || !ads->IsRewardedReady() || ads->showing()) return;
  onAdvertisementFinished = std::move(reward);
  Ref<ShopScreen> self(this);
  ads->ShowRewardedAd(0, [self](bool success) {
    if (ShopScreen* s = self.Get()) s->AdResult(success);
  });
}

void ShopScreen::OnGetCoinByVideo() {
  Ref<ShopScreen> self(this);
  AskForVideo([self] {
    // Paid before the shop is checked, so the gold arrives even if the screen is gone when the
    // video ends.
    TBM::Player::Instance().gold += kGoldForVideo;  // kept with the next save of the game
    if (ShopScreen* s = self.Get()) s->UpdateUI();
    // The shop can lie over a running level, whose own gold count needs the refresh too.
    if (GameScreen* game = levelscreens::TheGameScreen(); IsActive(game)) game->UpdateUI();
  });
}

void ShopScreen::OnGetLifeByVideo() {
  // Captures nothing, as the life goes to the player and only the game screen, if there is one,
  // shows it.
  AskForVideo([] {
    TBM::Player::Instance().BUYHeard();
    if (GameScreen* game = levelscreens::TheGameScreen()) game->UpdateUI();
  });
}

void ShopScreen::AdResult(bool success) {
  // Taken out and cleared before it runs, so a reward that asks for another video can store a new
  // one without losing it here. The explicit nullptr is needed because a moved-from std::function
  // has no guaranteed state. A failed video drops the reward unpaid.
  std::function<void()> reward = std::move(onAdvertisementFinished);
  onAdvertisementFinished = nullptr;
  if (success && reward) reward();
}

// The flags are tried in a fixed order; the first one set decides the destination and is the only
// one cleared. If both _challange and _weapon were set, this tap would lead to the challenge
// screen and _weapon would wait for the next.
void ShopScreen::OnClickBack() {
  BaseScreen* home = Registered(&ScreenManager::homeScreen);
  BaseScreen* pause = Registered(&ScreenManager::pauseScreen);
  BaseScreen* challengeEnd = Registered(&ScreenManager::_gameOverChallangeScreen);
  if (_challangeGameOver) {
    Hide();
    if (home) home->Hide();
    if (challengeEnd) challengeEnd->Show();
    _challangeGameOver = false;
  } else if (_challange) {
    _challange = false;
    levelscreens::ShowOrStandIn(&ScreenManager::challangeScreen, "ChallangeScreen.Show");
    Hide();
  } else if (_weapon) {
    _weapon = false;
    if (BaseScreen* weapons = Registered(&ScreenManager::weaponsScreen)) weapons->Show();
    if (home) home->Hide();
    Hide();
  } else if (_isFromGameOver) {
    _isFromGameOver = false;
    // Activated directly instead of through Show, so that the screen's opening steps in Show are
    // not run a second time.
    if (BaseScreen* over = Registered(&ScreenManager::gameOverScreen)) over->gameObject().SetActive(true);
    Hide();
  } else if (_isFromShop) {
    if (challengeEnd) challengeEnd->Show();
    _isFromShop = false;
    Hide();
  } else {
    // An active pause screen means the shop was opened over a level, so the home screen stays
    // closed and the pause screen is simply uncovered.
    if (pause && home && !IsActive(pause)) home->Show();
    Hide();
  }
  // Reached from every branch above, closing the visit that Show reported with StartShop.
  Provided<Analytics>::Get().EndShop();
}
