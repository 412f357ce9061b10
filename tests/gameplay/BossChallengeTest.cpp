// The boss challenge: two bosses turning together, one health bar for both.
#include "fixtures/GameFixture.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;

namespace {

using BossChallengeTest = GameTest;

TEST_F(BossChallengeTest, TheBarFallsWithEveryHitAndTheSecondDeathWinsAndMovesOn) {
  LoadMain();
  GameManager::Instance()->OnBossChallange();
  GamePlayManager& gpm = *GamePlayManager::Instance();
  ASSERT_TRUE(gpm.IsBossGame());
  ASSERT_TRUE(gpm.food && gpm.food1);
  Boss& first = *gpm.food->GetComponent<Boss>();
  Boss& second = *gpm.food1->GetComponent<Boss>();
  first.health = 200;  // the bosses of the example: 200 and 300
  second.health = 300;
  gpm._countMax = gpm._countCurrent = 500;
  Frames(1);
  EXPECT_FLOAT_EQ(gpm.progressPercent, 1.0f);
  EXPECT_FALSE(gpm.isAvailableToContinue);  // no continue in a challenge
  int gold = TBM::Player::Instance().gold;

  first.OnTakeDamage();
  EXPECT_FLOAT_EQ(gpm.progressPercent, 0.8f);
  first.OnTakeDamage();  // the first dies; the other goes on
  Frames(70);
  EXPECT_FALSE(gpm.food);
  EXPECT_TRUE(gpm.shootPanel->activeSelf());
  EXPECT_EQ(StoredSettings::GetInt("BossChallange"), 0);
  for (int i = 0; i < 3; ++i) second.OnTakeDamage();
  Frames(70);  // 1 s of death in a challenge
  EXPECT_EQ(StoredSettings::GetInt("BossChallange"), 1);
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 3);
  EXPECT_EQ(StoredSettings::GetString("FirstLaunch"), "true");
}

TEST_F(BossChallengeTest, LosingEveryLifeInAChallengeEndsItWithoutAContinue) {
  LoadMain();
  GameManager::Instance()->OnBossChallange();
  GamePlayManager& gpm = *GamePlayManager::Instance();
  TBM::Player::Instance().lifeCount = 1;
  gpm.OnMishit(1);
  EXPECT_TRUE(gpm.gameOverChallange);
  EXPECT_EQ(gpm.GetLevelBossText(), "Level 1");  // the main scene loads English
}

}  // namespace
