/*
 * Builds the panel shown after a boss falls and turns its buttons into changes of lives, gold and
 * the way out of the level. Awake creates the widgets and leaves the object switched off until
 * showBossDefeated is raised; Show then refreshes them, starts the boss bar's glide and at times a
 * video. The gold offers go through PayForLives to IncreaseHealth, and the video offer reaches it
 * through _onVideoWatched and AdShowed. Lives, gold and the boss count live in the player and the
 * game manager, and UpdateUI copies them here, so it has to run after they change.
 */
#include "gameplay/screens/BossDefeatedScreen.h"

#include <algorithm>

#include "foundation/NotYetInGame.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/ContinueScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/LevelScreenServices.h"
#include "gameplay/screens/PauseScreen.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/storage/StoredSettings.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// An offer: the lives it gives over what it costs.
Button* Offer(Transform& parent, const char* name, Vector2 at, int hearts, const Color& color) {
  Button* b = CreateButton(parent, name, "", at, {270, 250}, color);
  // Four hearts are drawn at 52 and three at 62, which keeps both rows inside the 270-wide button:
  // 208 and 186 before any spacing.
  LifeRow(b->transform(), {0, 50}, hearts, hearts > 3 ? 52 : 62);
  return b;
}
}  // namespace

void BossDefeatedScreen::Awake() {
  MakeCanvas(gameObject(), kCoverOrder);
  Transform& root = transform();
  // Clear: the level's cat and the banner above stay in sight; no tap reaches the level.
  CoverLevel(root, Color::Clear());

  // The banner is a figure of the world, over the level and above this screen's panel.
  GameObject* banner = GameObject::Create("DefeatBanner", &root);
  banner->transform().SetPosition({0, 6.3f, 0});
  _defeatBanner = banner->AddComponent<SkeletonAnimation>();
  _defeatBanner->Load("animations/banner/defeated.json");
  _defeatAnimator = banner->AddComponent<Animator>();
  _defeatAnimator->LoadController("animations/banner/controller.json");

  pauseButton = IconButton(root, "Pause", "art/ui/pause.svg", "", {-446, 846}, {150, 150}, theme::kSecondary);
  Image* panel = Card(root, "Panel", {0, -250}, {900, 1300}, Color::Hex(0xFFFFFF));
  Transform& p = panel->transform();
  levelText = Label(p, "LevelText", 52, {0, 580}, {600, 70});
  progressBar = Bar(p, "LevelProgress", {0, 515}, {600, 46}, theme::kPrimary);
  scoreText = Label(p, "Score", 110, {-60, 410}, {420, 140}, true);
  scoreText->color = theme::kPrimary;
  goldText = GoldCounter(p, {290, 410}, 52);
  // Four places, one more than the usual three lives, so that the extra life of the bigger offer
  // can be shown.
  lifes = LifeRow(p, {0, 275}, 4, 96);
  BuildOffers(p);

  Icon(p, "Boss", "art/bosses/pan.svg", {-355, -150}, {120, 120});
  bossKilledSlider = Bar(p, "BossCount", {0, -150}, {540, 60}, Color::Hex(0xF0435B));
  Icon(p, "Wheel", "art/ui/wheel.svg", {355, -150}, {130, 130});
  bossCountText = Label(p, "BossCountText", 44, {0, -225}, {300, 60});
  nextButton = IconButton(p, "Next", "art/ui/play.svg", Texts::Of("next"), {0, -420}, {620, 170});

  OnClick(pauseButton.Get(), *this, [this] { ShowPauseScreen(); });
  OnClick(maxHealthButton.Get(), *this, [this] { MaxHealthByGold(); });
  OnClick(maxHeathAndOneMoreButtonsByGold.Get(), *this, [this] { MaxAndOneMoreHealthByGold(); });
  OnClick(maxHeathAndOneMoreButtonsByVideo.Get(), *this, [this] { MaxHealthByVideo(); });
  OnClick(nextButton.Get(), *this, [this] { Next(); });

  LevelEvents::Of().showBossDefeated.Subscribe([this] { Show(); }, this);
  gameObject().SetActive(false);
}

void BossDefeatedScreen::BuildOffers(Transform& p) {
  // The three offers stand 295 apart and are 270 wide, which leaves 25 between neighbours. Their
  // price texts are filled in Show, from the scene values.
  maxHealthButton = Offer(p, "MaxHealthByGold", {-295, 60}, 3, theme::kPrimary);
  maxHealthPriceText = GoldCounter(maxHealthButton->transform(), {0, -55}, 52, true);
  maxHeathAndOneMoreButtonsByGold = Offer(p, "MaxAndOneMoreByGold", {0, 60}, 4, theme::kPrimary);
  maxHeathAndOneMorePriceText = GoldCounter(maxHeathAndOneMoreButtonsByGold->transform(), {0, -55}, 52, true);
  maxHeathAndOneMoreButtonsByVideo = Offer(p, "MaxHealthByVideo", {295, 60}, 3, theme::kSecondary);
  Icon(maxHeathAndOneMoreButtonsByVideo->transform(), "Video", "art/ui/video.svg", {0, -55}, {96, 96});
}

void BossDefeatedScreen::Show() {
  killedBossesCounter_Advertisement += 1;
  BaseScreen::Show();
  if (maxHealthPriceText) maxHealthPriceText->text = std::to_string(priceForMaxHealth);
  if (maxHeathAndOneMorePriceText) maxHeathAndOneMorePriceText->text = std::to_string(priceForMaxHealthAndOneMore);
  UpdateUI();
  GameManager* gm = GameManager::Instance();
  // The glide starts from whatever the bar shows now and ends at the manager's count, so with a
  // target of 3 the second boss moves it from 1/3 to 2/3. After a wheel has reset the count the
  // bar glides back down. A missing manager or a target of zero gives 0 instead of a division by
  // zero.
  _slideFrom = bossKilledSlider ? bossKilledSlider->fillAmount : 0;
  _slideTo = gm && killedBossForFortuneWheel > 0 ? float(gm->killedBosses) / float(killedBossForFortuneWheel) : 0;
  _slideElapsed = 0;
  _sliding = true;
  // With the default of 3, every third showing gets here. The counter returns to zero even when no
  // video could be shown, so a missed one is not made up at the next boss but waits for three
  // more.
  if (killedBossesCounter_Advertisement >= killedBossForAdvertisement) {
    if (IsOnline() && IsRewardedReady()) {
      GameScreen::SetShowPauseScreen(false);
      SetBlockScreen(true);
      _onVideoWatched = nullptr;  // this video grants nothing
      // The answer comes later, when this screen may be gone; the Ref then yields null and the
      // answer is dropped.
      Ref<BossDefeatedScreen> self(this);
      ShowRewardedAd(1, [self](bool watched) {
        if (BossDefeatedScreen* s = self.Get()) s->AdShowed(watched);
      });
    }
    killedBossesCounter_Advertisement = 0;
  }
  // The skin's name is a fixed word with the stored language value added, read at each showing so
  // that a changed language is picked up.
  if (_defeatBanner) _defeatBanner->SetSkin("defeated" + StoredSettings::GetString(keys::kLanguage));
  if (_defeatAnimator) _defeatAnimator->Play("TurnDown");
}

void BossDefeatedScreen::Update() {
  if (!_sliding) return;
  _slideElapsed += Time::deltaTime();
  // The share of the glide that is done, capped at 1 so a long last frame cannot overshoot: 0.5 s
  // of a 1 s glide from 1/3 to 2/3 puts the bar at 1/2. A duration of zero or less jumps to the
  // end.
  float k = timeForUpdateSlider > 0 ? std::min(1.0f, _slideElapsed / timeForUpdateSlider) : 1.0f;
  if (bossKilledSlider) bossKilledSlider->fillAmount = _slideFrom + (_slideTo - _slideFrom) * k;
  if (k >= 1) _sliding = false;
}

// Safe to call at any time for the glide's sake: the boss bar itself is left to Update, and only
// its text is set here. Level, bar and score are copied from the game screen's own widgets instead
// of being worked out again.
void BossDefeatedScreen::UpdateUI() {
  GameScreen* game = TheGameScreen();
  if (game) {
    if (progressBar && game->progressBar) progressBar->fillAmount = game->progressBar->fillAmount;
    if (levelText && game->levelText) levelText->text = game->levelText->text;
    if (scoreText && game->score) scoreText->text = game->score->text;
  }
  const TBM::Player& player = TBM::Player::Instance();
  GameManager* gm = GameManager::Instance();
  int most = gm ? gm->maxHealthCount : 3;
  if (maxHealthButton) maxHealthButton->SetInteractable(player.lifeCount < most && player.gold >= 30);
  if (maxHeathAndOneMoreButtonsByGold)
    maxHeathAndOneMoreButtonsByGold->SetInteractable(player.lifeCount < most + 1 && player.gold >= 40);
  if (maxHeathAndOneMoreButtonsByVideo) maxHeathAndOneMoreButtonsByVideo->SetInteractable(player.lifeCount < most + 1);
  if (goldText) goldText->text = std::to_string(player.gold);
  ShowLives(lifes, player.lifeCount);
  if (bossCountText && gm) {
    // Capped at the target, so a count of 4 with a target of 3 still reads "3 / 3".
    bossCountText->text = std::to_string(std::min(gm->killedBosses, killedBossForFortuneWheel)) + " / " +
                          std::to_string(killedBossForFortuneWheel);
  }
}

// Raises the lives to the given number, not by it. The gold goes first because IncreaseHealth
// redraws the counter and the buttons, which must already see the lower balance. Whether the
// player has room for more lives is not checked here; that condition sits in UpdateUI, which
// disables the buttons.
void BossDefeatedScreen::PayForLives(int price, int lives) {
  TBM::Player& player = TBM::Player::Instance();
  if (player.gold < price) {
    Log::Info("Not enough count of gold!");
    return;
  }
  player.SpendGold(price);
  IncreaseHealth(lives);
}

void BossDefeatedScreen::MaxHealthByGold() {
  GameManager* gm = GameManager::Instance();
  PayForLives(priceForMaxHealth, gm ? gm->maxHealthCount : 3);
}

void BossDefeatedScreen::MaxAndOneMoreHealthByGold() {
  GameManager* gm = GameManager::Instance();
  PayForLives(priceForMaxHealthAndOneMore, (gm ? gm->maxHealthCount : 3) + 1);
}

void BossDefeatedScreen::IncreaseHealth(int lifeCount) {
  TBM::Player& player = TBM::Player::Instance();
  // Lives are never lowered: a player with 4 who is granted 3 keeps 4.
  if (player.lifeCount < lifeCount) player.lifeCount = lifeCount;
  if (GameScreen* game = TheGameScreen()) game->UpdateUI();
  UpdateUI();
}

void BossDefeatedScreen::MaxHealthByVideo() {
  if (!IsOnline()) {
    Log::Info("No Internet Connection!");
    ShowNoInternetPopup();
    return;
  }
  if (!IsRewardedReady()) return;
  _onVideoWatched = [this](int lives) { IncreaseHealth(lives); };
  GameScreen::SetShowPauseScreen(false);
  Ref<BossDefeatedScreen> self(this);
  ShowRewardedAd(0, [self](bool watched) {
    if (BossDefeatedScreen* s = self.Get()) s->AdShowed(watched);
  });
}

void BossDefeatedScreen::AdShowed(bool watched) {
  if (watched) {
    // Hiding the continue screen also stops its countdown, which would otherwise run out and
    // refuse the offer on the player's behalf.
    if (ContinueScreen* c = TheContinueScreen()) c->Hide();
    SetBlockScreen(false);
    // The grant is taken out and the member cleared before the call, so one watched video pays
    // once. It is empty for the video that Show starts by itself. After a failed video the member
    // stays set until the next offer or Show replaces it.
    std::function<void(int)> grant = std::move(_onVideoWatched);
    _onVideoWatched = nullptr;
    if (grant) grant(3);
  } else {
    Log::Info("The ad failed to be shown.");
    SetBlockScreen(false);
  }
  GameScreen::SetShowPauseScreen(true);
}

// Below the target, say 2 of 3, the level is stopped, the score cleared and the map or home shown,
// while killedBosses is kept so the count goes on in later levels. At the target the wheel has its
// turn and the count starts again from zero.
void BossDefeatedScreen::Next() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->killedBosses < killedBossForFortuneWheel) {
    if (gm) gm->StopGameProcess();
    TBM::Player::Instance().score = 0;
    ShowMapOrHome();
  } else {
    if (gm->fortuneWheel) {
      if (GameScreen* game = TheGameScreen()) game->Show();
      gm->ShowFortuneWheel();
    } else {
      // Until the wheel is in the game the level ends as it does between wheels.
      LogNotYetInGame("FortuneWheel.Show");
      gm->StopGameProcess();
      TBM::Player::Instance().score = 0;
      ShowMapOrHome();
    }
    gm->killedBosses = 0;
  }
  Hide();
}

void BossDefeatedScreen::ShowPauseScreen() {
  SettingsManager::Instance().PlayButtonSound();
  if (PauseScreen* pause = ThePauseScreen()) pause->Show();
}
