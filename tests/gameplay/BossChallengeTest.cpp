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

// The bar and the win with real throws: ChallengesTest.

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
