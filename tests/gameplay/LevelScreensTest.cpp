// The level screens as the player meets them, played with taps at the buttons'
// screen points and real throws: the clock, the continue offer, the game over's
// rotation and video, the boss counter towards the wheel, and the taps a
// covering screen keeps from the level.
#include "fixtures/GameFixture.h"
#include "fixtures/LevelPlay.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/BossDefeatedScreen.h"
#include "gameplay/screens/ContinueScreen.h"
#include "gameplay/screens/GameOverScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/PauseScreen.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/animation/Animator.h"
#include "platform/ui/UI.h"
#include "services/ads/AdManager.h"
#include "services/ads/LocalVideoAds.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Plays levels through the real screens and compares what is shown with the state of the manager,
// the player and the level events. Enter comes first in a test, because it loads the scene, starts
// the level and fills the pointers the other helpers read. LoseTheLives and WinByPlaying then
// bring the level to an end screen, where the tests tap buttons and check the outcome. Tests that
// need an untouched game restart the engine and clear loaded_ before entering again.
class LevelScreensTest : public GameTest {
 protected:
  void Enter(int level) {
    if (!loaded_) LoadMain();
    loaded_ = true;
    ASSERT_TRUE(EnterLevel(level));
    gpm = GamePlayManager::Instance();
    gm = GameManager::Instance();
    events = &LevelEvents::Of();
    game = levelscreens::TheGameScreen();
    ASSERT_NE(game, nullptr);
    Frames(2);
  }
  TBM::Player& player() { return TBM::Player::Instance(); }
  Food& CurrentFood() { return *gpm->food->GetComponent<Food>(); }
  // Every piece out of the weapon's path: the next throw cuts nothing.
  void ClearThePath() {
    gpm->foodTweener->SetEnabled(false);
    for (auto& p : CurrentFood().foodsPieces) p->transform().parent()->gameObject().SetActive(false);
  }
  // Where the player taps to throw.
  void Tap() { testing_support::TapToThrow(engine()); }
  // Throws with one life left and nothing on the path: the lives run out.
  void LoseTheLives() {
    // With one life left a single miss is enough. What follows depends on isAvailableToContinue:
    // the continue offer while it is set, otherwise a lost level, so the wait accepts both.
    player().lifeCount = 1;
    ClearThePath();
    Tap();
    ASSERT_TRUE(RunUntil([&] { return gpm->IsDecided() || gpm->state() == LevelState::continueOffer; }, 300));
  }
  // Cuts every stage's pieces, then throws at the boss until it dies.
  void WinByPlaying() { ASSERT_TRUE(testing_support::WinTheLevel(engine())); }
  // Looks at the whole parent chain, so a screen under a hidden parent counts as hidden, and so
  // does a null screen.
  static bool Shown(const Component* screen) { return screen && screen->gameObject().activeInHierarchy(); }
  // The waiting weapon left the launch point.
  bool Thrown(const Vector3& from) {
    GameObject* w = Shooter::Instance()->weapon.Get();
    // An empty weapon slot also counts as thrown, and a shift of up to 0.05 units still counts as
    // waiting.
    return !w || glm::distance(w->transform().position(), from) > 0.05f;
  }

  // Tells whether the main scene was loaded in the running engine. It must be cleared along with a
  // restart, or Enter would skip the load and look for a level in an engine without its scene.
  bool loaded_ = false;
  // This and the pointers below are refreshed by Enter, so after a restart they may be used only
  // once Enter has run again.
  GamePlayManager* gpm = nullptr;
  GameManager* gm = nullptr;
  LevelEvents* events = nullptr;
  GameScreen* game = nullptr;
};

TEST_F(LevelScreensTest, TheClockShowsWholeSecondsThenTicksRingsAndPlaysItsAnimationOnce) {
  Enter(1);
  gpm->_currentGameType = GamePlayManager::GameType::timeFight;  // the clock of a time challenge
  GameObject* tick = game->_timeTickAudio.Get();
  GameObject* alarm = game->_timeAlarmAudio.Get();
  struct Step {
    float time;
    const char* text;
    bool tick, alarm;
  };
  // The times fall as on a real clock. Fractions are cut off, so 12.7 shows 00:12 and 4.9 shows
  // 00:04. The tick is still silent at exactly 5.0 and sounds at 4.9; the alarm joins it by 1.4.
  for (const Step& s : {Step{12.7f, "00:12", false, false}, Step{5.0f, "00:05", false, false},
                        Step{4.9f, "00:04", true, false}, Step{4.0f, "", true, false},
                        Step{1.4f, "", true, true}}) {
    events->updateTime.Raise(s.time, true);
    EXPECT_EQ(game->_timeText->text, s.text) << s.time;
    EXPECT_EQ(tick->activeSelf(), s.tick) << s.time;
    EXPECT_EQ(alarm->activeSelf(), s.alarm) << s.time;
  }
  EXPECT_TRUE(game->_levelTime->activeSelf());
  EXPECT_FALSE(game->_levelMain->activeSelf());
  EXPECT_EQ(game->_timeAnimator->currentStateName(), "timeleft");
  // Moves the animator off its state by hand, so a second start of the animation at 3.0 would show
  // up as a change of name.
  game->_timeAnimator->Play("Idle");
  events->updateTime.Raise(3.0f, true);
  EXPECT_EQ(game->_timeAnimator->currentStateName(), "Idle");  // once per level

  // The pause button stops both sounds, and none starts while the pause screen is up.
  TapOn(*game->pauseButton);
  ASSERT_TRUE(Shown(levelscreens::ThePauseScreen()));
  EXPECT_FALSE(tick->activeSelf());
  EXPECT_FALSE(alarm->activeSelf());
  // One second is below the 1.4 that switched the alarm on above, so only the pause can be what
  // keeps it silent.
  events->updateTime.Raise(1.0f, true);
  EXPECT_FALSE(alarm->activeSelf());
  EXPECT_FALSE(gpm->_timerIsActive);
}

TEST_F(LevelScreensTest, AContinueIsBoughtWithExactlyThePriceAndRefusedWithOneCoinLess) {
  // The price is 30, so the first run ends with 30 - 30 = 0 gold and the second is one coin short.
  // Each run restarts the engine, which keeps the used continue and the spent gold of the first
  // out of the second.
  for (int gold : {30, 29}) {
    SCOPED_TRACE(gold);
    loaded_ = false;
    RestartWithAssets(Application::DefaultAssetsPath());
    Enter(1);
    ContinueScreen* offer = levelscreens::TheContinueScreen();
    ASSERT_NE(offer, nullptr);
    player().gold = gold;
    LoseTheLives();
    ASSERT_EQ(gpm->state(), LevelState::continueOffer);
    ASSERT_TRUE(Shown(offer));
    LogCapture log;
    TapOn(*offer->maxHealthButton);
    if (gold == 30) {
      EXPECT_EQ(player().gold, 0);
      EXPECT_EQ(player().lifeCount, gm->maxHealthCount);
      EXPECT_FALSE(Shown(offer));
      EXPECT_TRUE(Shown(game));
      EXPECT_EQ(gpm->state(), LevelState::stage);
      // No second continue in the same level.
      Frames(30);
      LoseTheLives();
      EXPECT_EQ(gpm->state(), LevelState::lost);
      EXPECT_EQ(events->showContinue.raised(), 1);
      EXPECT_TRUE(Shown(levelscreens::TheGameOverScreen()));
    } else {
      EXPECT_FALSE(offer->maxHealthButton->interactable());
      EXPECT_EQ(player().gold, 29);
      EXPECT_TRUE(Shown(offer));
      // The tap could not reach the handler through a disabled button, so it is called directly to
      // check that it refuses on its own as well.
      offer->OnBuyContinueByGold();
      EXPECT_TRUE(log.Has("Not enough count of gold!"));
      EXPECT_EQ(player().gold, 29);
      EXPECT_EQ(gpm->state(), LevelState::continueOffer);
    }
  }
}

TEST_F(LevelScreensTest, TheCountdownRunningOutEndsTheLevelAsTheRefusalDoes) {
  // Both endings run through the same checks below, which is what proves them equal.
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "no thanks" : "countdown");
    loaded_ = false;
    RestartWithAssets(Application::DefaultAssetsPath());
    Enter(1);
    // A score other than zero shows that the game over text is taken before the player's score is
    // reset: the screen says 12 while the player already holds 0.
    player().score = 12;
    ContinueScreen* offer = levelscreens::TheContinueScreen();
    LoseTheLives();
    ASSERT_TRUE(Shown(offer));
    if (refuse) {
      TapOn(*offer->noThanksButton);
    } else {
      // Stops ten frames short of the end, and the 20 frames below then cross it. A countdown of 5
      // seconds, for example, would be checked at 290 and at 310 frames.
      Frames(int(offer->countdownTime * 60) - 10);
      EXPECT_EQ(gpm->state(), LevelState::continueOffer);
      EXPECT_GT(offer->countdownImage->fillAmount, 0.0f);
      Frames(20);
    }
    EXPECT_EQ(gpm->state(), LevelState::lost);
    EXPECT_FALSE(Shown(offer));
    EXPECT_FALSE(Shown(game));
    GameOverScreen* over = levelscreens::TheGameOverScreen();
    ASSERT_TRUE(Shown(over));
    EXPECT_EQ(over->scoreText->text, "12");
    EXPECT_EQ(player().score, 0);
    EXPECT_EQ(player().lifeCount, 2);
    EXPECT_EQ(events->showGameOver.raised(), 1);
  }
}

TEST_F(LevelScreensTest, EachVideoOutcomeOnTheContinueScreen) {
  struct Case {
    AdsMode mode;
    bool offered, continues;
  };
  // In the table, offered means the video button can be pressed and continues means the player
  // gets the level back. A failed or skipped video is offered like a good one but leaves the
  // player on the offer.
  for (const Case& c : {Case{AdsMode::ready, true, true}, Case{AdsMode::none, false, false},
                        Case{AdsMode::fail, true, false}, Case{AdsMode::skip, true, false}}) {
    SCOPED_TRACE(int(c.mode));
    loaded_ = false;
    RestartWithAssets(Application::DefaultAssetsPath());
    // Has to follow the restart, since the mode holds for one engine's run, and precede Enter, so
    // that it already applies while the level runs its first frames.
    LocalVideoAds::SetMode(c.mode);  // for this engine's run
    Enter(1);
    Frames(60);  // a video has loaded, or failed to
    ContinueScreen* offer = levelscreens::TheContinueScreen();
    LoseTheLives();
    ASSERT_TRUE(Shown(offer));
    Frames(70);  // the button looks once a second whether a video is ready
    EXPECT_EQ(offer->_watchAd->interactable(), c.offered);
    LogCapture log;
    TapOn(*offer->_watchAd);
    // The tap on the disabled button must change nothing, so the countdown goes on, and there is
    // no video to wait for.
    if (!c.offered) {
      EXPECT_TRUE(offer->countdownRunning());
      continue;
    }
    EXPECT_FALSE(offer->countdownRunning());  // stopped while the video plays
    EXPECT_FALSE(game->showPauseScreen);
    ASSERT_TRUE(RunUntil([] { return !AdManager::Instance()->showing(); }, 900));
    // The flag comes back after a failed or skipped video too, not just after a reward.
    EXPECT_TRUE(game->showPauseScreen);
    if (c.continues) {
      EXPECT_FALSE(Shown(offer));
      EXPECT_EQ(player().lifeCount, gm->maxHealthCount);
      EXPECT_EQ(gpm->state(), LevelState::stage);
    } else {
      EXPECT_TRUE(log.Has("The ad failed to be shown."));
      EXPECT_TRUE(Shown(offer));
      EXPECT_FALSE(offer->countdownRunning());  // the other buttons remain
      EXPECT_EQ(gpm->state(), LevelState::continueOffer);
    }
  }
}

TEST_F(LevelScreensTest, TheRewardIsOfferedOnEverySecondGameOverAndPaysOncePerScreen) {
  LocalVideoAds::SetMode(AdsMode::ready);
  Enter(1);
  GameOverScreen* over = levelscreens::TheGameOverScreen();
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    // Set anew for each opening, so that losing the lives leads straight to the game over screen.
    gpm->isAvailableToContinue = false;
    LoseTheLives();
    ASSERT_TRUE(Shown(over));
    // Openings 1 and 3 carry the offer and opening 2 does not.
    bool offered = opening % 2 == 1;
    EXPECT_EQ(over->rewardButton->gameObject().activeSelf(), offered);
    EXPECT_EQ(over->_changeWeapon->activeSelf(), offered);
    if (opening == 1) {
      int gold = player().gold;
      TapOn(*over->rewardButton);
      // Waits for the gold itself to change, as the reward arrives some time after the tap, once
      // the video has run.
      ASSERT_TRUE(RunUntil([&] { return player().gold != gold; }, 900));
      EXPECT_EQ(player().gold, gold + over->rewardCount);
      EXPECT_FALSE(over->rewardButton->interactable());
      EXPECT_EQ(over->goldText->text, std::to_string(gold + over->rewardCount));
      TapOn(*over->rewardButton);  // once per screen
      // Ten seconds at 60 frames each, time for a second video to play and pay if the tap had
      // started one.
      Frames(600);
      EXPECT_EQ(player().gold, gold + over->rewardCount);
    }
    // Playing again stays in the same engine, so the count of openings carries on into the next
    // round.
    TapOn(*over->playAgainButton);
    ASSERT_FALSE(Shown(over));
    ASSERT_TRUE(Shown(game));
    ASSERT_EQ(gpm->state(), LevelState::stage);
    Frames(2);
  }
}

TEST_F(LevelScreensTest, TheThirdBossDefeatedOpensTheWheelAndTheFirstTwoEndTheLevel) {
  LocalVideoAds::SetMode(AdsMode::ready);
  Enter(1);
  GameObject* wheel = GameObject::Create("FortuneWheel");
  // Starts hidden, so that finding it active later means the next button opened it.
  wheel->SetActive(false);
  gm->fortuneWheel = wheel;  // the wheel of the scene
  BossDefeatedScreen* defeated = levelscreens::TheBossDefeatedScreen();
  ASSERT_EQ(defeated->killedBossForFortuneWheel, 3);
  for (int boss = 1; boss <= 3; ++boss) {
    SCOPED_TRACE(boss);
    // The first level was entered above. Later ones are entered without a restart, because the
    // count of killed bosses has to add up.
    if (boss > 1) Enter(1);
    WinByPlaying();
    ASSERT_TRUE(Shown(defeated));
    EXPECT_EQ(gm->killedBosses, boss);
    // The slider needs timeForUpdateSlider seconds to fill; two more frames let it settle at 1/3,
    // 2/3 or 1.
    Frames(int(defeated->timeForUpdateSlider * 60) + 2);
    EXPECT_FLOAT_EQ(defeated->bossKilledSlider->fillAmount, float(boss) / 3);
    EXPECT_EQ(defeated->bossCountText->text, std::to_string(boss) + " / 3");
    if (boss == 3) {
      // Every third boss brings a video of its own, under the input blocker.
      ASSERT_TRUE(AdManager::Instance()->showing());
      EXPECT_TRUE(ScreenManager::Instance()->blockScreen->activeSelf());
      ASSERT_TRUE(RunUntil([] { return !AdManager::Instance()->showing(); }, 900));
      EXPECT_FALSE(ScreenManager::Instance()->blockScreen->activeSelf());
      EXPECT_EQ(defeated->killedBossesCounter_Advertisement, 0);
    } else {
      EXPECT_FALSE(AdManager::Instance()->showing());
    }
    TapOn(*defeated->nextButton);
    EXPECT_FALSE(Shown(defeated));
    EXPECT_EQ(wheel->activeSelf(), boss == 3);
    // The third boss sets the counter back to 0 when the wheel opens; after the first two it keeps
    // its value for the next level.
    EXPECT_EQ(gm->killedBosses, boss == 3 ? 0 : boss);
    EXPECT_EQ(Shown(game), boss == 3);
  }
}

TEST_F(LevelScreensTest, ALifeOfferIsPaidWithItsPriceAndRaisesTheLives) {
  Enter(1);
  WinByPlaying();
  BossDefeatedScreen* defeated = levelscreens::TheBossDefeatedScreen();
  ASSERT_TRUE(Shown(defeated));
  player().lifeCount = 1;
  // 39 pays for the lives at 30 and leaves 9, but is too little for the dearer offer.
  player().gold = 39;
  // Lives and gold were changed behind the open screen, so its buttons have to be brought up to
  // date before they are checked.
  defeated->UpdateUI();
  EXPECT_FALSE(defeated->maxHeathAndOneMoreButtonsByGold->interactable());
  ASSERT_TRUE(defeated->maxHealthButton->interactable());
  TapOn(*defeated->maxHealthButton);
  EXPECT_EQ(player().lifeCount, gm->maxHealthCount);
  EXPECT_EQ(player().gold, 9);
  EXPECT_FALSE(defeated->maxHealthButton->interactable());  // full, and too little gold
  // Icons count from 0, so with a maximum of 3, for example, icon 2 is the last one visible and
  // icon 3 is clear.
  EXPECT_EQ(defeated->lifes[size_t(gm->maxHealthCount - 1)]->color.a, 1.0f);
  EXPECT_EQ(defeated->lifes[size_t(gm->maxHealthCount)]->color.a, 0.0f);
}

// Each covering screen takes the taps that would throw; a decided level takes no more lives or score.
TEST_F(LevelScreensTest, TapsUnderACoveringScreenDoNotThrowAndADecidedLevelTakesNothingMore) {
  const char* kinds[] = {"pause", "continue", "game over", "boss defeated"};
  // Each kind gets its own engine, because the screens come from different endings and the raise
  // counts below must start at zero.
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    loaded_ = false;
    RestartWithAssets(Application::DefaultAssetsPath());
    Enter(1);
    std::string k = kind;
    const Component* cover = nullptr;
    if (k == "pause") {
      TapOn(*game->pauseButton);
      cover = levelscreens::ThePauseScreen();
    } else if (k == "continue") {
      LoseTheLives();
      cover = levelscreens::TheContinueScreen();
    } else if (k == "game over") {
      // Without this the lost lives would bring up the continue offer instead of the game over
      // screen.
      gpm->isAvailableToContinue = false;
      LoseTheLives();
      cover = levelscreens::TheGameOverScreen();
    } else {
      WinByPlaying();
      cover = levelscreens::TheBossDefeatedScreen();
    }
    ASSERT_TRUE(Shown(cover));
    Frames(60);  // a new weapon waits after the last throw
    ASSERT_TRUE(Shooter::Instance()->weapon);
    // Taken before the taps, because Thrown measures how far the weapon has moved from this point.
    Vector3 from = Shooter::Instance()->weapon->transform().position();
    int lives = player().lifeCount, score = player().score;
    for (int i = 0; i < 3; ++i) {
      // Off every panel and button, where a tap on the level throws.
      engine().input().Press({60, 1880});
      engine().input().Release({60, 1880});
      Frames(20);
    }
    EXPECT_FALSE(Thrown(from));
    EXPECT_EQ(player().lifeCount, lives);
    // The pause and the continue offer leave the level undecided, where a miss could still cost a
    // life, so this part is for the two end screens.
    if (gpm->IsDecided()) {
      gpm->OnMishit(1);  // a weapon still in flight when the level was decided
      EXPECT_EQ(player().lifeCount, lives);
      EXPECT_EQ(player().score, score);
      // The late miss must not raise an end screen again: the one that was reached stays at 1 and
      // the other at 0.
      EXPECT_EQ(events->showGameOver.raised(), k == "game over" ? 1 : 0);
      EXPECT_EQ(events->showBossDefeated.raised(), k == "boss defeated" ? 1 : 0);
      EXPECT_EQ(events->showContinue.raised(), 0);
    }
  }
}

}  // namespace
