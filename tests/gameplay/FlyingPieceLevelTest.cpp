// Flying pieces and their shadows inside a running level.
#include "fixtures/GameFixture.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/MotionComponents.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// Plays flying pieces and a shadow inside level 1 with real frames. The fixture enters the level
// before a test body runs, and Launch builds a path, sends a piece along it and adds the mover to
// the manager's list of curved pieces. The tests then watch object references turn false, the
// player's lives and that list.
class FlyingPieceLevelTest : public GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    ASSERT_TRUE(EnterLevel(1));
    gpm = GamePlayManager::Instance();
    // Marks the level's continue as used, so running out of lives would lose the level instead of
    // opening the offer.
    gpm->isAvailableToContinue = false;
    Frames(1);
  }
  CurvedMovePieace* Launch(float speed) {
    GameObject* curve = GameObject::Create("Curve");
    path = curve->AddComponent<PathCurved>();
    for (int i = 0; i < 4; ++i) {
      GameObject* p = GameObject::Create("P", &curve->transform());
      // The points lie at x = -6, -2, 2 and 6 with y = 3, a level line from left to right.
      p->transform().SetPosition({-6.0f + 4.0f * i, 3, 0});
      path->point.emplace_back(&p->transform());
    }
    GameObject* go = GameObject::Create("Flying");
    auto* mover = go->AddComponent<CurvedMovePieace>();
    mover->foodPiece = GameObject::Create("Piece", &go->transform())->AddComponent<FoodPiece>();
    mover->StartMove(kind, *path, speed, false);
    gpm->_curvedPiace.emplace_back(mover);
    return mover;
  }

  GamePlayManager* gpm = nullptr;
  PathCurved* path = nullptr;
  FoodPieceTemplate kind;
};

TEST_F(FlyingPieceLevelTest, AnUncutFlyingPieceLeavesWithoutCostingALife) {
  int lives = TBM::Player::Instance().lifeCount;
  Ref<GameObject> flying(&Launch(20)->gameObject());
  ASSERT_TRUE(RunUntil([&] { return !flying; }, 600));
  EXPECT_EQ(TBM::Player::Instance().lifeCount, lives);
}

TEST_F(FlyingPieceLevelTest, StartingALevelRemovesThePiecesInFlight) {
  // Far slower than the 20 used above, so the pieces are still under way when the level restarts.
  Ref<GameObject> a(&Launch(0.1f)->gameObject());
  Ref<GameObject> b(&Launch(0.1f)->gameObject());
  gpm->StartLevel(1);
  Frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(gpm->_curvedPiace.empty());
}

TEST_F(FlyingPieceLevelTest, AShadowStaysUnderItsPieceOnlyInATimeChallenge) {
  GameObject* piece = GameObject::Create("Piece");
  piece->transform().SetPosition({1, 5, 0});
  GameObject* shadow = GameObject::Create("Shadow", &piece->transform());
  shadow->transform().SetPosition({1, 4.4f, 0});
  auto* follow = shadow->AddComponent<PieaceShadow>();
  Frames(1);
  // The offset is taken from the starting heights: 5 - 4.4 = 0.6.
  EXPECT_NEAR(follow->_delte, 0.6f, 1e-4);

  // A simple level: the shadow turns with the piece.
  piece->transform().SetEulerAngles({0, 0, 90});
  Frames(1);
  EXPECT_NEAR(shadow->transform().eulerAngles().z, 90, 0.01f);

  gpm->_currentGameType = GamePlayManager::GameType::timeFight;
  piece->transform().SetPosition({-2, 7, 0});
  Frames(1);
  // The kept offset gives the height: 7 - 0.6 = 6.4.
  EXPECT_NEAR(glm::length(shadow->transform().position() - Vector3(-2, 6.4f, 0)), 0, 1e-4);
  // A quaternion and its negative are the same rotation, so only the size of w counts.
  EXPECT_NEAR(std::fabs(shadow->transform().rotation().w), 1, 1e-5);  // upright
}

}  // namespace
