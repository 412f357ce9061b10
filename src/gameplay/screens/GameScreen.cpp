/*
 * Shows the running level's counters, captions, progress and clock. Control comes in through the
 * level events subscribed in Awake, a change of language, the pause button and the application
 * being paused. Progress is read from GamePlayManager; a refresh only starts a glide, and Update
 * then moves the bars frame by frame. Both headers get the same captions and fill, and UpdateTime
 * decides which of them is visible.
 */
#include "gameplay/screens/GameScreen.h"

#include <algorithm>
#include <cstdio>

#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/PauseScreen.h"
#include "platform/animation/Animator.h"
#include "services/ads/AdManager.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/Texts.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// Shared by the pause button, both headers and the gold counter, which keeps them in one row.
constexpr float kHeaderY = 846;
// One size for both headers, since they take turns in the same place.
constexpr Vector2 kHeaderSize{820, 190};
}  // namespace

void GameScreen::Awake() {
  // The widgets are built before the subscriptions, so an event finds them in place.
  Build();
  LevelEvents& events = LevelEvents::Of();
  events.updateBG.Subscribe([this](const std::string& bg, const std::string& pattern) { UpdateBG(bg, pattern); }, this);
  events.updateTime.Subscribe([this](float time, bool show) { UpdateTime(time, show); }, this);
  events.updateUI.Subscribe([this] { UpdateUI(); }, this);
  events.updateProgress.Subscribe([this](const std::string& message, bool force) { UpdateProgress(message, force); },
                                  this);
  events.showGameScreen.Subscribe([this] { Show(); }, this);
  events.hideGameScreen.Subscribe([this] { Hide(); }, this);
  gameObject().SetActive(false);  // up only while a level runs
}

void GameScreen::Build() {
  MakeCanvas(gameObject(), kGameScreenOrder);
  Transform& root = transform();
  // Nothing here but the pause button takes a tap: the level's taps throw.
  pauseButton = IconButton(root, "Pause", "art/ui/pause.svg", "", {-446, kHeaderY}, {150, 150}, theme::kSecondary);
  OnClick(pauseButton.Get(), *this, [this] { ShowPauseScreen(); });

  // The simple level's header: caption over the progress bar.
  Image* main = Card(root, "LevelMain", {70, kHeaderY}, kHeaderSize);
  _levelMain = &main->gameObject();
  levelText = Label(main->transform(), "LevelText", 56, {-80, 40}, {500, 70});
  progressBar = Bar(main->transform(), "Progress", {-80, -36}, {520, 46}, theme::kPrimary);

  // The challenge header: the clock, its time, caption and bar.
  Image* timed = Card(root, "LevelTime", {70, kHeaderY}, kHeaderSize);
  _levelTime = &timed->gameObject();
  GameObject* clock = CreateElement(timed->transform(), "Clock", {-320, 0}, {130, 130});
  Icon(clock->transform(), "Icon", "art/ui/clock.svg", {0, 0}, {130, 130});
  _timeAnimator = clock->AddComponent<Animator>();
  _timeAnimator->LoadController("animations/ui/clock.json");
  _timeText = Label(timed->transform(), "Time", 60, {-165, 0}, {170, 90});
  levelTextTime = Label(timed->transform(), "LevelTextTime", 48, {110, 40}, {380, 70});
  progressBarTime = Bar(timed->transform(), "Progress", {110, -36}, {380, 46}, theme::kSecondary);
  _levelTime->SetActive(false);

  // Gold at the header's right end; lives and score under it.
  gold = GoldCounter(root, {345, kHeaderY}, 52);
  // Four icons are the most this row can show: with 6 lives ShowLives still lights just these
  // four.
  lifes = LifeRow(root, {-360, 680}, 4, 84);
  score = Label(root, "Score", 110, {0, 664}, {460, 150}, true);
  score->color = theme::kPrimary;
}

void GameScreen::Start() {
  if (LocalizationManager* texts = LocalizationManager::Instance()) {
    // The level caption is put together from a translated word, so a change of language has to
    // write it again.
    _localisationSubscription = texts->onChangingLanguage.Subscribe([this] { UpdateUI(); }, this);
  }
}

void GameScreen::OnEnable() {
  // Activating these objects is what plays them, so both start switched off and UpdateTime can
  // turn them on when the time runs low.
  if (_timeTickAudio) _timeTickAudio->SetActive(false);
  if (_timeAlarmAudio) _timeAlarmAudio->SetActive(false);
}

void GameScreen::Show() {
  BaseScreen::Show();
  // The old glide is stopped before the bars are emptied, or Update would write over the zero.
  // UpdateUI comes after that, because a new glide starts from the bar's present fill.
  _sliding = false;
  SetBars(0);
  UpdateUI();
  // Lets the clock's animation play once more in this opening.
  _alloAnimation = true;
}

void GameScreen::Hide() { BaseScreen::Hide(); }

void GameScreen::UpdateUI() {
  UpdateLives();
  GamePlayManager* gpm = GamePlayManager::Instance();
  // When the manager is absent or does not allow an update, the bars are left alone and the last
  // message from UpdateProgress serves as the caption.
  if (!gpm || !gpm->AllowUpdate()) {
    SetCaptions(testMessage);
    return;
  }
  if (gameObject().activeInHierarchy()) UpdateLevelSlider(gpm->progressPercent, 0.5f);
  SetCaptions(Texts::Of("levelCaption") + std::to_string(gpm->activeLevel));
}

void GameScreen::UpdateLives() {
  const TBM::Player& p = TBM::Player::Instance();
  // Only a changed number is written: the text is drawn again when it changes.
  if (score && p.score != _shownScore) score->text = std::to_string(_shownScore = p.score);
  // The shown value starts at -1, so a first count of 0 is still written. The assignment inside
  // the call records the new number as it is turned into text.
  if (gold && p.gold != _shownGold) gold->text = std::to_string(_shownGold = p.gold);
  ShowLives(lifes, p.lifeCount);
}

void GameScreen::UpdateProgress(const std::string& message, bool forceSet) {
  // Kept because UpdateUI falls back on this message when the level allows no update.
  testMessage = message;
  SetCaptions(message);
  UpdateLives();
  // A hidden screen still takes the caption and the counters; only the bars are skipped, and Show
  // resets them.
  if (!gameObject().activeInHierarchy()) return;
  GamePlayManager* gpm = GamePlayManager::Instance();
  float to = gpm ? gpm->progressPercent : 0;
  if (forceSet) {
    // A glide still running would pull the bars back onto its own path in the next Update.
    _sliding = false;
    SetBars(to);
  } else {
    UpdateLevelSlider(to, 0.5f);
  }
}

void GameScreen::UpdateBG(const std::string& bgSprite, const std::string& paternBG) {
  if (_bgImage) _bgImage->SetSprite(bgSprite);
  if (_bgPaternImage) _bgPaternImage->SetSprite(paternBG);
}

void GameScreen::UpdateTime(float time, bool show) {
  if (_levelMain) _levelMain->SetActive(!show);
  if (_levelTime) _levelTime->SetActive(show);
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (gpm && gpm->IsTimeGame() && time < 5) {
    // Below 5 seconds a challenge ticks and below 1.5 it rings: 3.0 picks the tick, 1.2 the alarm.
    GameObject* sound = (time < 1.5f ? _timeAlarmAudio : _timeTickAudio).Get();
    // An object that is already active is left alone, since activation is what starts the sound.
    // With the pause screen up nothing is started.
    if (sound && !sound->activeSelf() && !IsActive(ThePauseScreen())) sound->SetActive(true);
  }
  if (!_timeText) return;
  // The fraction is dropped, so 12.7 reads 00:12 and 4.3 reads 00:04. From 4.0 down the text is
  // emptied and the clock's animation takes over.
  if (time > 4) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "00:%02d", int(time));
    if (_timeText->text != clock) _timeText->text = clock;
  } else {
    if (!_timeText->text.empty()) _timeText->text.clear();
    // This branch is reached on every later call too; the flag makes the animation start only on
    // the first of them, until Show sets it again.
    if (_alloAnimation) {
      _alloAnimation = false;
      if (_timeAnimator) _timeAnimator->Play("timeleft");
    }
  }
}

void GameScreen::ShowPauseScreen() {
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->Pause();
  if (PauseScreen* pause = ThePauseScreen()) pause->Show();
  // Switched off once the pause screen has been shown, and UpdateTime starts no sound while that
  // screen is active.
  if (_timeTickAudio) _timeTickAudio->SetActive(false);
  if (_timeAlarmAudio) _timeAlarmAudio->SetActive(false);
}

// The argument is not read, so either value opens the pause screen. Both this screen's flag and
// the ad manager's must allow it.
void GameScreen::OnApplicationPause(bool /*paused*/) {
  // A video on screen leaves and comes back: that is no pause of the player's.
  if (!showPauseScreen || !AdManager::showPauseScreen()) return;
  ShowPauseScreen();
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->_timerIsActive = false;
}

void GameScreen::UpdateLevelSlider(float currentValue, float time) {
  // SetBars gives both bars the same fill, so one can stand for the two. A call in the middle of a
  // glide goes on from the present fill without a jump.
  _slideFrom = progressBar ? progressBar->fillAmount : 0;
  _slideTo = currentValue;
  _slideTime = time;
  _slideElapsed = 0;
  _sliding = true;
}

void GameScreen::Update() {
  if (!_sliding) return;
  // Tested before the time is added, so the frame that passes the end still writes the full target
  // and the next one stops the glide.
  if (_slideElapsed > _slideTime) {
    _sliding = false;
    return;
  }
  _slideElapsed += Time::deltaTime();
  // From 0.2 to 0.6 over 0.5 seconds, 0.25 seconds give k = 0.5 and a fill of 0.4. The cap at 1
  // prevents overshoot after a long frame, and a time of 0 goes straight to the target.
  float k = _slideTime > 0 ? std::min(1.0f, _slideElapsed / _slideTime) : 1.0f;
  SetBars(_slideFrom + (_slideTo - _slideFrom) * k);
}

void GameScreen::SetBars(float value) {
  if (progressBar) progressBar->fillAmount = value;
  if (progressBarTime) progressBarTime->fillAmount = value;
}

void GameScreen::SetCaptions(const std::string& caption) {
  if (levelText && levelText->text != caption) levelText->text = caption;
  if (levelTextTime && levelTextTime->text != caption) levelTextTime->text = caption;
}

void GameScreen::SetShowPauseScreen(bool value) {
  if (GameScreen* screen = TheGameScreen()) screen->showPauseScreen = value;
}
