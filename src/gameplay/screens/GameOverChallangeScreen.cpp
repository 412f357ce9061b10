/*
 * Shows the result of a time or boss challenge, won or lost, on one shared set of widgets. The two
 * level events lead to ShowTime and ShowBoss, which differ only in the Kind record they pass to
 * ShowKind; that method dresses the screen, picks the cat's mood and decides which buttons are
 * visible. Awake therefore builds the widgets for all cases, some on top of each other, and
 * ShowKind must switch each of them on or off at every showing. The button handlers pass control
 * back to the game manager or to other screens.
 */
#include "gameplay/screens/GameOverChallangeScreen.h"

#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/LevelScreenServices.h"
#include "platform/animation/Animator.h"
#include "platform/storage/StoredSettings.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/screens/ShopScreen.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// Puts a number into a translated text that carries the digit 1 as its placeholder. The search
// goes on behind the inserted digits, since a number such as 12 holds a 1 itself and would
// otherwise be replaced forever: "Level 1" with 12 becomes "Level 12", and the search resumes at
// 8. Each 1 counts, so "10" with 5 would turn into "50"; a text without one stays as it is.
std::string ReplaceOnes(std::string text, int n) {
  const std::string by = std::to_string(n);
  for (size_t at = text.find('1'); at != std::string::npos; at = text.find('1', at + by.size())) {
    text.replace(at, 1, by);
  }
  return text;
}
}  // namespace

void GameOverChallangeScreen::Awake() {
  MakeCanvas(gameObject(), kCoverOrder);
  Transform& root = transform();
  CoverLevel(root, Color::Clear());
  // Both pictures are made without a sprite and stretched over the whole screen; ShowKind gives
  // them the art of the challenge's kind. They come first so that the confetti and the panel are
  // created after them.
  for (Ref<Image>* picture : {&_bgMain, &_bgMainPatern}) {
    Image* image = Icon(root, picture == &_bgMain ? "Background" : "Pattern", "", {0, 0}, {0, 0});
    image->preserveAspect = false;
    image->GetComponent<RectTransform>()->Stretch();
    *picture = image;
  }
  _confettiObject = &Icon(root, "Confetti", "art/ui/confetti.svg", {0, 620}, {1080, 600})->gameObject();
  Image* panel = Icon(root, "Panel", "", {0, -80}, {900, 1200});
  panel->preserveAspect = false;
  _panelImage = panel;
  Transform& p = panel->transform();
  // Clock and boss icon share one place, and kind.time decides which of them is shown.
  _timeIconImage = Icon(p, "TimeIcon", "art/ui/clock.svg", {-330, 500}, {150, 150});
  _bossIconImage = Icon(p, "BossIcon", "art/bosses/pan.svg", {-330, 500}, {170, 170});
  _titleText = Label(p, "Title", 68, {60, 500}, {620, 110}, true);
  _titleText->color = theme::kPrimary;

  GameObject* cat = CreateCatFace(p, "Cat", LogoCostume::None, {0, 220}, 1.0f);
  _bossHat = &Icon(cat->transform(), "BossHat", "art/cat/costume_chef_hat.svg", {0, 150}, {200, 170})->gameObject();
  Icon(cat->transform(), "Smile", "art/cat/mouth_open.svg", {0, -50}, {80, 76});
  GameObject* tears = CreateElement(cat->transform(), "Tears", {0, 0}, {300, 300});
  Icon(tears->transform(), "TearLeft", "art/ui/tear.svg", {-44, -34}, {40, 54});
  Icon(tears->transform(), "TearRight", "art/ui/tear.svg", {44, -34}, {40, 54});
  _catSkeleton = cat;
  // No controller is loaded yet, because a win and a loss use different ones.
  _catAnimation = cat->AddComponent<Animator>();

  _descriptionText = Label(p, "Description", 52, {0, -20}, {800, 80});
  goldText = GoldCounter(p, {-10, -100}, 52);

  // Next and again also share a place: the first is for a win, the second for a loss.
  Button* next = IconButton(p, "Next", "art/ui/play.svg", Texts::Of("next"), {0, -215}, {620, 170});
  _winButton = &next->gameObject();
  Button* again = IconButton(p, "Again", "art/ui/replay.svg", Texts::Of("playAgain"), {0, -215}, {620, 170});
  _againButton = &again->gameObject();
  Button* video = IconButton(p, "LivesByVideo", "art/ui/video.svg", "", {0, -370}, {460, 140}, theme::kSecondary);
  video->transform().Find("Icon")->GetComponent<RectTransform>()->anchoredPosition = {-120, 0};
  Label(video->transform(), "Plus", 60, {-40, 0}, {60, 140}, true)->text = "+";
  LifeRow(video->transform(), {100, 0}, 3, 56);
  _wathAdFroHeard = &video->gameObject();
  backButton = IconButton(p, "Back", "art/ui/back.svg", "", {-200, -515}, {130, 130}, theme::kSecondary);
  Button* home = IconButton(p, "Home", "art/ui/home.svg", "", {0, -515}, {130, 130}, theme::kSecondary);
  _homeButton = &home->gameObject();
  shopButton = IconButton(p, "Shop", "art/ui/cart.svg", "", {200, -515}, {130, 130}, theme::kSecondary);

  OnClick(next, *this, [this] { OnPlayNext(); });
  OnClick(again, *this, [this] { OnPlayAgain(); });
  OnClick(video, *this, [this] { OnGetLifeByVideo(); });
  OnClick(backButton.Get(), *this, [this] { OnTapBackButton(); });
  OnClick(home, *this, [this] { OnBackToMainMenu(); });
  OnClick(shopButton.Get(), *this, [this] { OnClickShop(); });

  LevelEvents::Of().showTimeChallengeEnd.Subscribe([this](bool win) { ShowTime(win); }, this);
  LevelEvents::Of().showBossChallengeEnd.Subscribe([this](bool win) { ShowBoss(win); }, this);
  gameObject().SetActive(false);
}

// Takes up the last mood again when the object is switched back on. The name is empty until the
// first result, so nothing is played before then.
void GameOverChallangeScreen::OnEnable() {
  if (!_currentAnimation.empty() && _catAnimation) _catAnimation->Play(_currentAnimation);
}

// The number passed on is the stored challenge progress, or 0 without a play manager. ShowKind
// turns it into the number the player reads.
void GameOverChallangeScreen::ShowTime(bool win) {
  GamePlayManager* gpm = GamePlayManager::Instance();
  ShowKind({_timeSprite, _timePaternSprite, _timePanelSprite, "timeText", "Normal",
            gpm ? gpm->GetCurrentLevelTimeData() : 0, true},
           win);
}

void GameOverChallangeScreen::ShowBoss(bool win) {
  GamePlayManager* gpm = GamePlayManager::Instance();
  ShowKind({_bossSprite, _bossPaternSprite, _bossPanelSprite, "bossText", "boss",
            gpm ? gpm->GetCurrentLevelBossData() : 0, false},
           win);
}

// Both outcomes come through here, so player.GameOver() runs after a win too. The sprites are set
// before BaseScreen::Show, so the screen does not appear in the art of the previous kind.
void GameOverChallangeScreen::ShowKind(const Kind& kind, bool win) {
  TBM::Player& player = TBM::Player::Instance();
  player.GameOver();
  if (kind.time) SetBlockScreen(false);

  if (_bgMain) _bgMain->SetSprite(kind.background.path);
  if (_bgMainPatern) _bgMainPatern->SetSprite(kind.pattern.path);
  if (_panelImage) _panelImage->SetSprite(kind.panel.path);
  BaseScreen::Show();
  if (_confettiObject) _confettiObject->SetActive(win);
  if (_titleText) _titleText->text = Texts::Of(kind.titleKey);

  SetCatSkin(kind.catSkin);
  bool sound = SettingsManager::Instance().isSoundTurnedOn;
  if (win) {
    // The win has already moved the stored challenge on: n is the won one's number.
    if (_descriptionText) _descriptionText->text = ReplaceOnes(Texts::Of("levelComplete"), kind.number);
    if (_homeButton) _homeButton->SetActive(true);
    if (_againButton) _againButton->SetActive(false);
    if (_catAnimation) _catAnimation->LoadController(_catAnimationContr.path);
    _currentAnimation = "Smile";
    if (_gameWinAudio && sound) _gameWinAudio->Play();
  } else {
    // A loss leaves the stored number at the last challenge won, so the one just played is the
    // next: with 4 stored, a win reads 4 and a loss reads 5.
    if (_descriptionText) _descriptionText->text = ReplaceOnes(Texts::Of("levelFailed"), kind.number + 1);
    if (_homeButton) _homeButton->SetActive(false);
    if (_againButton) _againButton->SetActive(true);
    if (_catAnimation) _catAnimation->LoadController(_catCryAnimationContr.path);
    _currentAnimation = "IdleToCry";
    if (_gameOverAudio && sound) _gameOverAudio->Play();
  }
  // Has to follow LoadController, as the animation named here belongs to the controller just
  // chosen. It also overrides whatever OnEnable may have started from the previous result.
  if (_catAnimation) _catAnimation->Play(_currentAnimation);

  PlayLevelCat("Idle2");
  if (GameScreen* game = TheGameScreen()) game->UpdateUI();
  if (goldText) goldText->text = std::to_string(player.gold);

  if (_timeIconImage) _timeIconImage->gameObject().SetActive(kind.time);
  if (_bossIconImage) _bossIconImage->gameObject().SetActive(!kind.time);
  if (!kind.time) LevelEvents::Of().hideHome.Raise();

  if (_winButton) _winButton->SetActive(win);
  // A win neither offers the video nor moves the count.
  bool videoForLives = false;
  if (!win) {
    // Every second loss offers lives for a video.
    videoForLives = GameOverOpenCount % 2 == 0;
    // The count is tested before it grows: at 4 the offer is shown and the count becomes 5, so the
    // next loss goes without.
    GameOverOpenCount += 1;
  }
  if (_wathAdFroHeard) _wathAdFroHeard->SetActive(videoForLives);
}

void GameOverChallangeScreen::SetCatSkin(const std::string& skin) {
  _catSkin = skin;
  // The match is exact: "boss" puts the hat on, and any other name, such as the time challenge's
  // "Normal", takes it off.
  if (_bossHat) _bossHat->SetActive(skin == "boss");
}

void GameOverChallangeScreen::OnPlayAgain() {
  if (GameManager* gm = GameManager::Instance()) gm->PlayAgain();
  Hide();
}

// Makes the same call as OnPlayAgain. The stored challenge has already moved on after a win, so
// nothing needs to be chosen here.
void GameOverChallangeScreen::OnPlayNext() {
  if (GameManager* gm = GameManager::Instance()) gm->PlayAgain();
  Hide();
}

void GameOverChallangeScreen::OnTapBackButton() {
  if (GameManager* gm = GameManager::Instance()) gm->StopGameProcess();
  LevelEvents::Of().hideHome.Raise();
  ShowOrStandIn(&ScreenManager::challangeScreen, "ChallangeScreen.Show", ShowHome);
  // What counts is whether the key is stored, not its value; once it exists the cache is kept.
  if (!StoredSettings::HasKey(keys::kFirstLaunch)) {
    if (CacheManager* cache = CacheManager::Instance()) cache->ClearBeatenPiesesCache();
  }
  // Set after the level has been stopped, so it replaces whatever number of lives the stop left
  // behind.
  TBM::Player::Instance().lifeCount = 2;
  Hide();
}

void GameOverChallangeScreen::OnBackToMainMenu() {
  GameManager* gm = GameManager::Instance();
  // The running level is stopped before the home screen is brought up.
  if (gm) gm->StopGameProcess();
  if (gm) gm->BackToHomeScreen();
  Hide();
}

void GameOverChallangeScreen::OnGetLifeByVideo() {
  if (!IsOnline()) {
    ShowNoInternetPopup();
    return;
  }
  // The answer captures nothing and looks the screens up when it arrives, so it does not depend on
  // this one still being there. The pause screen is allowed again whether or not the video was
  // watched.
  ShowRewardedAd(0, [](bool watched) {
    ScreenManager* m = ScreenManager::Instance();
    if (m && m->noInternetConnectionPopup) m->noInternetConnectionPopup->SetActive(false);
    if (watched) {
      TBM::Player::Instance().BUYHeard();
      if (GameScreen* game = TheGameScreen()) game->UpdateUI();
    }
    GameScreen::SetShowPauseScreen(true);
  });
}

void GameOverChallangeScreen::OnClickShop() {
  // Back from the shop comes to this screen again (not to the simple level's game over).
  ScreenManager* m = ScreenManager::Instance();
  // The cast gives null if the slot is empty or holds another class; then just the general call
  // below runs.
  if (auto* shop = m ? dynamic_cast<ShopScreen*>(m->shopScreen.Get()) : nullptr) shop->ShowFromChallangeGameOver();
  ShowOrStandIn(&ScreenManager::shopScreen, "ShopScreen.ShowFromChallangeGameOver");
}
