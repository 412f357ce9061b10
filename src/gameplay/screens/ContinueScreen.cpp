/*
 * Offers the player a way to go on after the lives are gone and sees to it that the offer ends.
 * Show starts the Countdown routine, and a purchase, a watched video, a refusal or the time
 * running out settles the matter. Gold and video meet in ContinueToPlay, which restores the level
 * and resumes it, while the other two hand over to the managers. The countdown's handle is the
 * shared state to watch: whatever closes or suspends the offer has to go through StopCountdown, or
 * the level could end behind the player's back.
 */
#include "gameplay/screens/ContinueScreen.h"

#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/LevelScreenServices.h"
#include "platform/animation/Animator.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "shell/screens/startup/CatLogo.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

void ContinueScreen::Awake() {
  MakeCanvas(gameObject(), kCoverOrder);
  Transform& root = transform();
  CoverLevel(root, theme::kDim);
  Image* panel = Card(root, "Panel", {0, -60}, {880, 1260}, Color::Hex(0xFFFFFF));
  Transform& p = panel->transform();

  // The cat cries over the panel's top edge.
  GameObject* cat = CreateCatFace(p, "CryingCat", LogoCostume::None, {0, 660}, 0.9f);
  Icon(cat->transform(), "TearLeft", "art/ui/tear.svg", {-44, -30}, {40, 54});
  Icon(cat->transform(), "TearRight", "art/ui/tear.svg", {44, -30}, {40, 54});
  cryingCatAnimator = cat->AddComponent<Animator>();
  cryingCatAnimator->LoadController("animations/ui/crying_cat.json");

  Text* title = Label(p, "Title", 84, {0, 440}, {760, 110}, true);
  title->text = Texts::Of("continue") + "?";
  title->color = theme::kPrimary;
  // The countdown ring round a heart.
  Image* track = CreateImage(p, "CountdownTrack", Color::Hex(0xF7E3C0), {0, 210}, {300, 300});
  // Half of the side makes the square a circle. The ring is 288 across and the white disc over it
  // 200, so a band 44 wide stays visible.
  track->cornerRadius = 150;
  track->outlineWidth = theme::kOutlineWidth;
  track->raycastTarget = false;
  Image* ring = CreateImage(p, "Countdown", theme::kPrimary, {0, 210}, {288, 288});
  ring->cornerRadius = 144;
  ring->fillMethod = FillMethod::Radial360;
  ring->fillOrigin = 2;
  ring->fillClockwise = false;
  ring->raycastTarget = false;
  countdownImage = ring;
  Image* inner = CreateImage(p, "CountdownInner", Color::White(), {0, 210}, {200, 200});
  inner->cornerRadius = 100;
  inner->outlineWidth = theme::kOutlineWidth;
  inner->raycastTarget = false;
  Icon(p, "Heart", "art/ui/heart.svg", {0, 210}, {130, 130});

  levelSliderText = Label(p, "LevelText", 52, {0, -5}, {600, 70});
  levelSliderImage = Bar(p, "LevelProgress", {0, -70}, {600, 46}, theme::kPrimary);
  goldText = GoldCounter(p, {-10, -160}, 52);

  Text* price = nullptr;
  maxHealthButton = IconButton(p, "PayGold", "art/ui/coin.svg", "", {-195, -330}, {370, 170}, theme::kPrimary);
  // The icon moves left of the centre to leave room for the price. This relies on IconButton
  // naming its child "Icon", as the result of Find is used unchecked.
  maxHealthButton->transform().Find("Icon")->GetComponent<RectTransform>()->anchoredPosition = {-70, 0};
  price = Label(maxHealthButton->transform(), "Price", 64, {50, 0}, {160, 170}, true);
  spendGoldButtonText = price;
  // The animator sits on a holder and the button is its child, so the pulse scales the button with
  // all its pictures, and ResetVideoButton has a single scale to put back.
  GameObject* pulse = CreateElement(p, "VideoPulse", {195, -330}, {370, 170});
  videoButtonAnimator = pulse->AddComponent<Animator>();
  videoButtonAnimator->LoadController("animations/ui/pulse.json");
  _watchAd = IconButton(pulse->transform(), "WatchVideo", "art/ui/video.svg", "", {0, 0}, {370, 170},
                        theme::kSecondary);
  _watchAd->transform().Find("Icon")->GetComponent<RectTransform>()->anchoredPosition = {-70, 0};
  Icon(_watchAd->transform(), "Heart", "art/ui/heart.svg", {70, 0}, {100, 100});
  noThanksButton = CreateButton(p, "NoThanks", Texts::Of("noThanks"), {0, -510}, {480, 130}, theme::kDisabled);

  OnClick(maxHealthButton.Get(), *this, [this] { OnBuyContinueByGold(); });
  OnClick(_watchAd.Get(), *this, [this] { OnWatchingVideo(); });
  OnClick(noThanksButton.Get(), *this, [this] { OnClickNoThanks(); });

  LevelEvents::Of().showContinue.Subscribe([this] { Show(); }, this);
  LevelEvents::Of().hideContinue.Subscribe([this] { Hide(); }, this);
  gameObject().SetActive(false);
}

void ContinueScreen::Start() {
  if (spendGoldButtonText) spendGoldButtonText->text = std::to_string(priceForContinue);
  if (LocalizationManager* texts = LocalizationManager::Instance()) {
    _localisationSubscription = texts->onChangingLanguage.Subscribe([this] { UpdateUI(); }, this);
  }
  UpdateUI();
}

void ContinueScreen::UpdateUI() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  // Goes in unscaled, so progressPercent has to be a fraction from 0 to 1 whatever its name
  // suggests.
  if (levelSliderImage) levelSliderImage->fillAmount = gpm ? gpm->progressPercent : 0;
  GameScreen* game = TheGameScreen();
  if (levelSliderText && game && game->levelText) levelSliderText->text = game->levelText->text;
  const TBM::Player& player = TBM::Player::Instance();
  if (goldText) goldText->text = std::to_string(player.gold);
  if (maxHealthButton) maxHealthButton->SetInteractable(player.gold >= 30);
}

void ContinueScreen::Show() {
  BaseScreen::Show();
  PlayLevelCat("Idle2");
  if (cryingCatAnimator) cryingCatAnimator->Play("IdleToCry");
  if (videoButtonAnimator) videoButtonAnimator->Play("PulsingAnimation");
  UpdateUI();
  // If the screen is shown again while a countdown runs, the old one must go first; two would run
  // side by side, and the forgotten one could still end the level.
  StopCountdown();
  _countdownRoutine = StartRoutine(Countdown());
}

// Empties the ring over countdownTime: with 7 seconds it is full at 0 and half full at 3.5. A time
// of zero shows an empty ring for one pass and then refuses. StopCountdown cuts the routine off
// before its last lines, so a stopped countdown refuses nothing.
Routine ContinueScreen::Countdown() {
  if (coundownSound && SettingsManager::Instance().isSoundTurnedOn) coundownSound->Play();
  float elapsed = 0;
  while (elapsed <= countdownTime) {
    if (countdownImage) countdownImage->fillAmount = countdownTime > 0 ? 1 - elapsed / countdownTime : 0;
    elapsed += Time::deltaTime();
    co_await NextFrame{};
  }
  if (coundownSound) coundownSound->Stop();
  // With the handle empty, the StopCountdown inside Hide does not try to stop this routine while
  // it is still making the call below.
  _countdownRoutine = {};  // ended here: the level's end hides this screen
  if (GameManager* gm = GameManager::Instance()) gm->OnClickNoThanks();
}

void ContinueScreen::OnEnable() {
  _buttonRoutine = StartRoutine(UpdateVideoButton());
  if (_catInMainScreen) _catInMainScreen->SetActive(false);
}

void ContinueScreen::OnDisable() {
  if (_buttonRoutine) StopRoutine(_buttonRoutine);
  _buttonRoutine = {};
}

// Asks once a second until a video is ready, then ends and leaves the button enabled. Nothing
// disables it if the video is lost later, which is why OnWatchingVideo asks again. The search
// starts afresh whenever the screen is enabled.
Routine ContinueScreen::UpdateVideoButton() {
  for (;;) {
    bool ready = IsRewardedReady();
    if (_watchAd) _watchAd->SetInteractable(ready);
    if (ready) co_return;
    co_await WaitForSeconds(1);
  }
}

void ContinueScreen::OnClickNoThanks() {
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->OnLoseAllLifes();
}

void ContinueScreen::OnBuyContinueByGold() {
  TBM::Player& player = TBM::Player::Instance();
  if (player.gold < priceForContinue) {
    Log::Info("Not enough count of gold!");
    return;
  }
  // Paid before play goes on, so the screens refreshed by ContinueToPlay read the lower balance.
  player.SpendGold(priceForContinue);
  ContinueToPlay();
  ReportContinueUsingGold();
}

void ContinueScreen::OnWatchingVideo() {
  if (!IsOnline()) {
    Log::Info("No Internet Connection!");
    ShowNoInternetPopup();
    return;
  }
  if (!IsRewardedReady()) return;
  GameScreen::SetShowPauseScreen(false);
  // The time must not run out while the video plays. It is not started again after a failed video:
  // the offer then stays open until the player chooses.
  StopCountdown();
  _onVideoWatched = [this] { ContinueToPlay(); };
  ResetVideoButton();
  Ref<ContinueScreen> self(this);
  ShowRewardedAd(0, [self](bool watched) {
    if (ContinueScreen* s = self.Get()) s->OnVideoAnswer(watched);
  });
}

void ContinueScreen::OnVideoAnswer(bool watched) {
  if (watched) {
    Hide();
    // Moved out and cleared before it is called, so a single video cannot continue the level
    // twice. The grant is ContinueToPlay, which hides the screen once more; by then the countdown
    // is already stopped.
    std::function<void()> grant = std::move(_onVideoWatched);
    _onVideoWatched = nullptr;
    if (grant) grant();
    GameScreen::SetShowPauseScreen(true);
    ReportContinueUsingAd();
  } else {
    Log::Info("The ad failed to be shown.");
    GameScreen::SetShowPauseScreen(true);
  }
}

// Play resumes last, when health is back, the offer is hidden and there is food in the level. Food
// is created only if none is left, so a piece still in play is not replaced.
void ContinueScreen::ContinueToPlay() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (gpm) gpm->RestoreHealth();
  if (GameScreen* game = TheGameScreen()) game->UpdateUI();
  Hide();
  if (gpm && !gpm->food) gpm->CreateNewFood();
  if (gpm) gpm->Resume();
}

void ContinueScreen::StopCountdown() {
  if (_countdownRoutine) StopRoutine(_countdownRoutine);
  _countdownRoutine = {};
  if (coundownSound) coundownSound->Stop();
}

void ContinueScreen::ResetVideoButton() {
  if (!videoButtonAnimator) return;
  // The pulse can be cut off at any point of its beat, so the size is put back by hand.
  videoButtonAnimator->transform().SetLocalScale({1, 1, 1});
  videoButtonAnimator->Play("Idle");
}

void ContinueScreen::Hide() {
  // Comes first so that every way of closing, the hideContinue event included, also ends the
  // countdown and its sound.
  StopCountdown();
  BaseScreen::Hide();
  if (cryingCatAnimator && cryingCatAnimator->gameObject().activeSelf()) cryingCatAnimator->Play("Idle2");
  if (videoButtonAnimator && videoButtonAnimator->gameObject().activeSelf()) ResetVideoButton();
  if (countdownImage) countdownImage->fillAmount = 0;
}
