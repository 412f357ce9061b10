// What a level tells the screens and services above it, played with taps and
// real physics: the continue offer, the end screens, analytics and the boards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/GameFixture.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/weapons/Shooter.h"
#include "online/leaderboards/LeaderBoards.h"
#include "platform/storage/StoredSettings.h"
#include "services/analytics/Analytics.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

struct RecordedAnalytics : Analytics {
  int starts = 0, wins = 0, losses = 0;
  void StartLevelPlaying() override { ++starts; }
  void EndPlayLevelWin() override { ++wins; }
  void EndPlayLevelLose() override { ++losses; }
};

struct RecordedBoards : LeaderBoards {
  std::vector<std::string> posts;
  void SendScore(int v) override { posts.push_back("score " + std::to_string(v)); }
  void SendTopLevel(int v) override { posts.push_back("level " + std::to_string(v)); }
  void SendBossFight(int v) override { posts.push_back("bosses " + std::to_string(v)); }
};

class LevelEventsTest : public GameTest {
 protected:
  void Enter(int level) {
    LoadMain();
    Provided<Analytics>::Provide(analytics);
    Provided<LeaderBoards>::Provide(boards);
    ASSERT_TRUE(EnterLevel(level));
    gpm = GamePlayManager::Instance();
    events = &LevelEvents::Of();
    Frames(2);
  }
  Food& CurrentFood() { return *gpm->food->GetComponent<Food>(); }
  // Stops the food with `target` on the weapon's path and every other piece out of play.
  void OnlyOnThePath(GameObject* target) {
    FoodTweener& tweener = *gpm->foodTweener;
    tweener.SetEnabled(false);
    tweener.transform().SetRotation(Quaternion(1, 0, 0, 0));
    float x = Shooter::Instance()->transform().position().x;
    for (auto& p : CurrentFood().foodsPieces) {
      Transform* holder = p->transform().parent();
      if (p.Get() == target) {
        holder->SetPosition({x, tweener.transform().position().y - 1.2f, 0});
        holder->SetRotation(Quaternion(1, 0, 0, 0));
      } else {
        holder->gameObject().SetActive(false);
      }
    }
  }
  // Cuts every stage's pieces, then throws at the boss until it dies.
  void WinByPlaying() {
    for (int stage = 0; stage < gpm->StageCount(); ++stage) {
      for (auto& p : CurrentFood().foodsPieces) {
        FoodPiece* fp = p->GetComponent<FoodPiece>();
        if (!fp->recreateAsBomb && p->activeInHierarchy()) fp->OnHit(*Shooter::Instance()->weapon);
      }
      ASSERT_EQ(gpm->state(), LevelState::stageChange);
      Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
    }
    EXPECT_EQ(gpm->state(), LevelState::bossStage);
    ASSERT_TRUE(RunUntil([&] { return gpm->food && gpm->food->GetComponent<Boss>(); }, 120));
    Frames(2);
    int throws = 0;
    while (gpm->state() == LevelState::bossStage && throws++ < 10) {
      Tap();
      Frames(40);
    }
    ASSERT_TRUE(RunUntil([&] { return gpm->state() == LevelState::won; }, 300));
  }
  GameObject* ABomb() {
    for (auto& p : CurrentFood().foodsPieces)
      if (p->GetComponent<FoodPiece>()->recreateAsBomb) return p.Get();
    return nullptr;
  }
  void Tap() {
    engine().input().Press({540, 1500});
    engine().input().Release({540, 1500});
  }
  // Taps and waits until the weapon in flight settled (or `done` holds).
  template <typename F>
  bool TapUntil(F done) {
    Tap();
    return RunUntil(done, 300);
  }

  RecordedAnalytics analytics;
  RecordedBoards boards;
  GamePlayManager* gpm = nullptr;
  LevelEvents* events = nullptr;
};

TEST_F(LevelEventsTest, LivesRunningOutOffersTheContinueOnceThenTheRefusalEndsTheLevelOnce) {
  Enter(1);
  EXPECT_EQ(analytics.starts, 1);
  TBM::Player::Instance().lifeCount = 1;
  OnlyOnThePath(nullptr);
  ASSERT_TRUE(TapUntil([&] { return events->showContinue.raised() > 0; }));
  EXPECT_EQ(gpm->state(), LevelState::continueOffer);
  EXPECT_FALSE(gpm->isAvailableToContinue);
  EXPECT_EQ(events->showGameOver.raised(), 0);

  GameManager::Instance()->OnClickNoThanks();  // the continue screen's "no thanks"
  EXPECT_EQ(gpm->state(), LevelState::lost);
  EXPECT_EQ(events->showGameOver.raised(), 1);
  EXPECT_EQ(events->hideContinue.raised(), 1);
  EXPECT_EQ(events->hideGameScreen.raised(), 1);
  EXPECT_EQ(analytics.losses, 1);
  // A decided level takes no more lives and ends no second time.
  GameManager::Instance()->OnClickNoThanks();
  gpm->OnMishit(1);
  EXPECT_EQ(events->showGameOver.raised(), 1);
  EXPECT_EQ(events->showContinue.raised(), 1);
  EXPECT_EQ(analytics.losses, 1);
  EXPECT_EQ(boards.posts, (std::vector<std::string>{"level 1", "bosses 0"}));
}

TEST_F(LevelEventsTest, ABombRaisesTheGameOverPathOnceWhenTheContinueIsUsed) {
  Enter(5);  // its first stage hides bombs
  gpm->isAvailableToContinue = false;  // the continue was taken earlier in this level
  GameObject* bomb = ABomb();
  ASSERT_NE(bomb, nullptr);
  OnlyOnThePath(bomb);
  Tap();
  ASSERT_TRUE(RunUntil([&] { return gpm->state() == LevelState::explosion; }, 120));
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);  // taken when the explosion ends
  ASSERT_TRUE(RunUntil([&] { return gpm->state() == LevelState::lost; }, 120));
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);  // all were taken; the game-over screen gives the next run 2
  Frames(240);  // the rest of the explosion and anything still flying
  EXPECT_EQ(events->showGameOver.raised(), 1);
  EXPECT_EQ(events->showContinue.raised(), 0);
  EXPECT_EQ(analytics.losses, 1);
  EXPECT_EQ(analytics.wins, 0);
}

TEST_F(LevelEventsTest, TheBossDyingWinsOnceAndNothingLaterLosesTheLevel) {
  Enter(1);
  WinByPlaying();
  Frames(10);
  EXPECT_EQ(events->showBossDefeated.raised(), 1);
  EXPECT_EQ(analytics.wins, 1);
  TBM::Player::Instance().lifeCount = 1;
  gpm->OnMishit(1);  // a weapon still flying when the boss died
  Frames(120);
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 1);
  EXPECT_EQ(events->showBossDefeated.raised(), 1);
  EXPECT_EQ(events->showGameOver.raised(), 0);
  EXPECT_EQ(events->showContinue.raised(), 0);
  EXPECT_EQ(analytics.losses, 0);
}

TEST_F(LevelEventsTest, AWonLevelsResultsAreKeptWhenTheGameIsKilledAtOnce) {
  Enter(1);
  TBM::Player::Instance().score = 70;
  StoredSettings::Save();  // nothing of the parent's waits to be written over the child's
  pid_t child = fork();
  if (child == 0) {
    // Killed the moment the boss-defeated screen would show.
    events->showBossDefeated.Subscribe([] { kill(getpid(), SIGKILL); });
    WinByPlaying();
    _exit(3);  // never reached when the level was won
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  engine_.reset();
  engine::EngineOptions o;
  o.headless = true;
  o.dataDir = dataDir_.string();
  engine_ = std::make_unique<engine::Engine>(o);
  EXPECT_EQ(StoredSettings::GetInt("bossFight"), 1);
  EXPECT_GE(StoredSettings::GetInt("score"), 70);
  EXPECT_EQ(StoredSettings::GetInt("level"), 1);
  EXPECT_GE(StoredSettings::GetInt("gold"), 3 + 1);  // the boss and at least a stage
  EXPECT_EQ(StoredSettings::GetString("UnlockedLevels"), "{\"unlockedLevels\":[1,2]}");
}

TEST_F(LevelEventsTest, TheBoardsHearAWonLevelOnceThoughItIsSavedTwice) {
  Enter(1);
  WinByPlaying();
  GameManager::Instance()->StopGameProcess();  // the boss-defeated screen's own save
  EXPECT_EQ(boards.posts, (std::vector<std::string>{"score " + std::to_string(TBM::Player::Instance().score),
                                                     "level 1", "bosses 1"}));
}

TEST_F(LevelEventsTest, TheGameScreenHearsTheLevelSoNoRaiseIsSkipped) {
  LogCapture log;
  Enter(1);
  EXPECT_EQ(events->showGameScreen.raised(), 1);
  EXPECT_FALSE(log.Has("GameScreen.Show skipped"));
  EXPECT_FALSE(log.Has("GameScreen.UpdateBG skipped"));
  int heard = 0;
  events->updateUI.Subscribe([&] { ++heard; });
  OnlyOnThePath(nullptr);
  ASSERT_TRUE(TapUntil([&] { return heard > 0; }));
  EXPECT_FALSE(log.Has("GameScreen.UpdateUI skipped"));
}

}  // namespace
