// The tap-to-aim axe in a running level: its flight, a miss, a bomb, the wall.
#include "fixtures/GameFixture.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Thrower.h"
#include "platform/data/Prefab.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/physics/Collision2D.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Drives an axe and its launcher inside a running first level and checks where the axe flies, how
// large it is and how many lives it costs. SetUp enters the level, puts an axe under a holder of
// its own and sets the lives to three, and the tests compare with that number. Flights run in real
// frames, while contacts with a bomb or the wall are made by calling the collision handlers
// directly. The launcher cases add a Thrower and press on it themselves.
class ThrowerTest : public GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    ASSERT_TRUE(EnterLevel(1));
    GamePlayManager::Instance()->isAvailableToContinue = false;
    holder = GameObject::Create("AxeHolder");
    axe = GameObject::Create("Axe", &holder->transform())->AddComponent<AxeWaepon>();
    Frames(1);
    lives = TBM::Player::Instance().lifeCount = 3;
  }
  int Lives() const { return TBM::Player::Instance().lifeCount; }

  GameObject* holder = nullptr;
  AxeWaepon* axe = nullptr;
  int lives = 0;
};

TEST_F(ThrowerTest, AnAxeFliesToThePointShrinkingAndAMissCostsOneLife) {
  // The test never assigns wrapper: the axe takes its parent as the holder.
  EXPECT_EQ(axe->wrapper.Get(), holder);
  axe->Shootin({1, 2, 0});
  // The flight starts 1 to the right of the target and 3 below it, at three times the final size.
  EXPECT_NEAR(axe->transform().localScale().x, 3, 1e-4);  // starts large at its start point
  EXPECT_NEAR(axe->transform().position().x, 2, 1e-4);
  EXPECT_NEAR(axe->transform().position().y, -1, 1e-4);
  // Ten frames are 0.167 s, a little over half of the flight.
  Frames(10);
  EXPECT_GT(axe->transform().localScale().x, 1.2f);  // on its way
  EXPECT_LT(axe->transform().localScale().x, 2.8f);
  Frames(10);  // the 0.3 s flight is over
  EXPECT_NEAR(axe->transform().position().x, 1, 1e-4);
  EXPECT_NEAR(axe->transform().position().y, 2, 1e-4);
  EXPECT_NEAR(axe->transform().localScale().x, 1, 1e-4);
  EXPECT_EQ(Lives(), lives);  // still cutting
  Frames(8);
  // The miss is charged after the landing, between frame 20 and frame 28, or 0.33 s and 0.47 s.
  EXPECT_EQ(Lives(), lives - 1);
  Frames(30);
  EXPECT_EQ(Lives(), lives - 1);  // once per flight
}

TEST_F(ThrowerTest, AnAxeThatHitTheBossCostsNothing) {
  // Set before the throw, so the flight has to keep the flag for the miss to be waived.
  axe->hitBoss = true;
  axe->Shootin({0, 0, 0});
  Frames(40);
  EXPECT_EQ(Lives(), lives);
}

TEST_F(ThrowerTest, AnAxeMeetingABombTakesTwoLivesAndBothGo) {
  GameObject* bomb = GameObject::Create("Bomb");
  bomb->SetTag("Bomb");
  auto* area = bomb->AddComponent<BoxCollider2D>();
  // These references turn false once their objects are destroyed, which a plain pointer could not
  // show.
  Ref<GameObject> bombRef(bomb), axeRef(&axe->gameObject());
  axe->OnTriggerEnter2D(*area);
  Frames(1);
  EXPECT_EQ(Lives(), lives - 2);
  EXPECT_FALSE(bombRef);
  EXPECT_FALSE(axeRef);
}

TEST_F(ThrowerTest, TheWallRemovesTheWholeHolder) {
  GameObject* wall = GameObject::Create("Wall");
  wall->SetTag("Wall");
  Ref<GameObject> holderRef(holder);
  Collision2D hit;
  hit.gameObject = wall;
  axe->OnCollisionEnter2D(hit);
  Frames(1);
  EXPECT_FALSE(holderRef);
}

TEST_F(ThrowerTest, AThrowerWithoutAnAxeTemplateSaysSo) {
  auto* thrower = GameObject::Create("Thrower")->AddComponent<Thrower>();
  EXPECT_EQ(Thrower::Instance(), thrower);
  LogCapture log;
  thrower->OnPress({540, 960});
  EXPECT_TRUE(log.Has("no axe to throw"));
  EXPECT_TRUE(thrower->weapons.empty());
}

TEST_F(ThrowerTest, APressThrowsAnAxeFromTheSideToThePressedPoint) {
  auto* thrower = GameObject::Create("Thrower")->AddComponent<Thrower>();
  thrower->weaponTemplate = PrefabRef(Prefab::Load("prefabs/weapons/axe_holder"));
  ASSERT_TRUE(thrower->weaponTemplate);
  ASSERT_NE(Camera::main(), nullptr);
  Vector3 aim = Camera::main()->ScreenToWorldPoint({150, 1700, 10});
  thrower->OnPress({150, 1700});
  ASSERT_EQ(thrower->weapons.size(), 1u);
  // The list holds the copied holder; the axe that flies is its first child.
  Ref<GameObject> copy = thrower->weapons[0];
  // The holder is placed 5 to the right of the pressed point and 1 below it.
  EXPECT_NEAR(copy->transform().position().x, aim.x + 5, 1e-3);
  EXPECT_NEAR(copy->transform().position().y, aim.y - 1, 1e-3);
  Transform* thrown = copy->transform().GetChild(0);
  Frames(20);
  EXPECT_NEAR(thrown->position().x, aim.x, 1e-3);
  EXPECT_NEAR(thrown->position().y, aim.y, 1e-3);
  thrower->DeleteAllWeapons();
  Frames(1);
  EXPECT_TRUE(thrower->weapons.empty());
  EXPECT_FALSE(copy);
}

}  // namespace
