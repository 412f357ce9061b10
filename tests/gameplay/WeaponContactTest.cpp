// Weapons meeting bosses and stuck weapons: sticking, the overlap search, ricochets.
#include <algorithm>

#include "fixtures/GameFixture.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/data/Prefab.h"
#include "platform/data/Resources.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class WeaponContactTest : public GameTest {
 protected:
  GameObject* Make(const std::string& prefab, Vector3 at) {
    auto p = Resources::Load<Prefab>(prefab);
    EXPECT_TRUE(p) << prefab;
    return Instantiate(*p, nullptr, at, Quaternion(1, 0, 0, 0));
  }
  void ToBossStage() {
    LoadMain();
    ASSERT_TRUE(EnterLevel(1));
    gpm = GamePlayManager::Instance();
    gpm->isAvailableToContinue = false;
    for (int stage = 0; stage < gpm->StageCount(); ++stage) {
      for (auto& p : gpm->food->GetComponent<Food>()->foodsPieces)
        if (p->activeInHierarchy()) p->GetComponent<FoodPiece>()->OnHit(*Shooter::Instance()->weapon);
      Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
    }
    ASSERT_TRUE(RunUntil([&] { return gpm->food && gpm->food->GetComponent<Boss>(); }, 120));
    gpm->foodTweener->SetEnabled(false);  // hold the boss still
    Frames(2);
  }
  // A weapon stuck under the boss, right in the path of the next one.
  GameObject* StuckInThePath(Boss& boss) {
    float x = Shooter::Instance()->transform().position().x;
    GameObject* blocker = Make("prefabs/weapons/knife", {x, -1.2f, 0});
    Frames(1);
    blocker->transform().SetParent(&boss.transform(), true);
    Weapon& stuck = *blocker->GetComponent<Weapon>();
    stuck.isFired = true;
    stuck.OnHitInTheBoss();
    stuck.state = Weapon::WeaponState::inBoss;
    Frames(2);
    return blocker;
  }
  GamePlayManager* gpm = nullptr;
};

// A weapon made new and thrown before its first frame ran flies as thrown.
TEST_F(WeaponContactTest, ANewWeaponThrownBeforeItsFirstFrameFliesAsThrown) {
  LoadMain();
  ASSERT_TRUE(EnterLevel(1));
  Frames(2);
  Shooter& shooter = *Shooter::Instance();
  auto other = Resources::Load<Prefab>("prefabs/weapons/fork");
  ASSERT_TRUE(other);
  ASSERT_FALSE(shooter.weaponTemplate == PrefabRef(other));
  shooter.weaponTemplate = PrefabRef(other);  // none of these kept: the next is made new
  shooter.DeleteWeapon();
  shooter.CreateNewWeapon();
  ASSERT_TRUE(shooter.weapon);
  Weapon& fresh = *shooter.weapon->GetComponent<Weapon>();
  shooter.Shoot();
  Frames(1);
  EXPECT_EQ(fresh.state, Weapon::WeaponState::fly);
  EXPECT_TRUE(fresh.isFired);
}

// Thrown whenever one waits, even in the frame it appears (before its first frame
// ran): every weapon flies as thrown and sticks, the ones in the beaten boss are kept
// and the next level throws them again as fresh.
TEST_F(WeaponContactTest, WeaponsThrownAsSoonAsTheyAppearSinkTheBossAndComeBackFresh) {
  ToBossStage();
  gpm->foodTweener->SetEnabled(true);  // turning, so each weapon meets the boss somewhere new
  gpm->immortality = true;             // a weapon bouncing off another costs no life
  Boss& boss = *gpm->food->GetComponent<Boss>();
  Shooter& shooter = *Shooter::Instance();
  std::vector<Ref<GameObject>> stuck;
  ASSERT_TRUE(RunUntil([&] {
    Weapon* w = shooter.weapon ? shooter.weapon->GetComponent<Weapon>() : nullptr;
    if (w && !w->isFired) shooter.Shoot();
    for (Weapon* in : engine().FindObjectsOfType<Weapon>(true))
      if (in->isInBoss && std::find(stuck.begin(), stuck.end(), &in->gameObject()) == stuck.end())
        stuck.emplace_back(&in->gameObject());
    return boss.health <= 0;
  }, 60 * 20));
  // One weapon a hit; the boss lets go of them as it dies.
  EXPECT_EQ(stuck.size(), 3u);
  for (const Ref<GameObject>& w : stuck) {
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->activeSelf());
    EXPECT_EQ(w->transform().parent(), nullptr);
  }
  Frames(60 * 3);  // the death
  ASSERT_TRUE(EnterLevel(2));
  Frames(2);
  ASSERT_TRUE(shooter.weapon);
  EXPECT_NE(std::find(stuck.begin(), stuck.end(), shooter.weapon.Get()), stuck.end());
  Weapon& again = *shooter.weapon->GetComponent<Weapon>();
  EXPECT_TRUE(shooter.weapon->activeSelf());
  EXPECT_EQ(shooter.weapon->transform().parent(), nullptr);
  EXPECT_FALSE(again.isInBoss);
  EXPECT_FALSE(again.isFired);
  EXPECT_EQ(again.state, Weapon::WeaponState::idle);
  EXPECT_FALSE(again._rigidBody->isKinematic());
}

TEST_F(WeaponContactTest, TheOverlapSearchCreepsInUntilFifteenPerCentOrBounces) {
  LoadMain();
  GameObject* bossObject = Make("prefabs/bosses/teapot", {0, 3, 0});
  Frames(1);
  auto* bossCollider = bossObject->GetComponent<PolygonCollider2D>();
  struct Case {
    float startY;
    bool sticks;
  } cases[] = {{-0.6f, true}, {-6.0f, false}};  // near the boss; too far for 41 steps of 0.05
  for (auto& c : cases) {
    GameObject* w = Make("prefabs/weapons/knife", {0, c.startY, 0});
    Frames(1);
    Weapon& weapon = *w->GetComponent<Weapon>();
    weapon.state = Weapon::WeaponState::fly;
    weapon.boss = bossObject->GetComponent<Boss>();
    weapon._polygonCollider2D = bossCollider;
    weapon.FixCollision({0, 1, 0});
    if (c.sticks) {
      EXPECT_GE(weapon.GetIntersect(), 15.0f);
      EXPECT_EQ(weapon.state, Weapon::WeaponState::inBoss);
      EXPECT_EQ(w->transform().parent(), &bossObject->transform());
    } else {
      EXPECT_NE(weapon.state, Weapon::WeaponState::inBoss);
      EXPECT_EQ(w->transform().parent(), nullptr);  // it bounces off
      EXPECT_TRUE(weapon.ricoshet.IsRunning());
    }
  }
}

TEST_F(WeaponContactTest, InASimpleLevelAWeaponSticksInTheBossAtOnceWithPlusOne) {
  ToBossStage();
  Boss& boss = *gpm->food->GetComponent<Boss>();
  int score = TBM::Player::Instance().score;
  Shooter::Instance()->Shoot();
  ASSERT_TRUE(RunUntil([&] { return boss.health < boss.maxHealth; }, 120));
  Frames(1);
  std::vector<Weapon*> stuck;
  for (Transform* c : boss.transform().children())
    if (Weapon* w = c->gameObject().GetComponent<Weapon>(); w && w->isInBoss) stuck.push_back(w);
  ASSERT_EQ(stuck.size(), 1u);
  EXPECT_EQ(stuck[0]->state, Weapon::WeaponState::inBoss);
  EXPECT_EQ(TBM::Player::Instance().score, score + 1);
  Weapon* next = Shooter::Instance()->weapon->GetComponent<Weapon>();
  EXPECT_FALSE(next->isFired);  // a new weapon waits
}

TEST_F(WeaponContactTest, ARicochetOffAStuckWeaponCostsALifeHalfASecondLaterAndShrinksAway) {
  ToBossStage();
  TBM::Player::Instance().lifeCount = 3;
  Boss& boss = *gpm->food->GetComponent<Boss>();
  StuckInThePath(boss);

  Ref<GameObject> thrown = Shooter::Instance()->weapon;
  Shooter::Instance()->Shoot();
  ASSERT_TRUE(RunUntil([&] { return thrown && thrown->GetComponent<Weapon>()->_rikoshet; }, 120));
  int64_t bounced = Time::frameCount();
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 3);
  RunUntil([&] { return TBM::Player::Instance().lifeCount < 3; }, 60);
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);
  EXPECT_NEAR(double(Time::frameCount() - bounced), 30.0, 2.0);
  EXPECT_TRUE(thrown);  // it shrinks for a second before it goes
  Frames(60 * 2 + 10);
  EXPECT_FALSE(thrown && thrown->activeSelf());  // out of play, kept by the launcher
  EXPECT_FLOAT_EQ(boss.health, boss.maxHealth);  // the bounced weapon never hurt the boss
}

TEST_F(WeaponContactTest, ABouncedWeaponTakenBackWaitsAsFreshAndFliesStraightIntoTheBoss) {
  ToBossStage();
  TBM::Player::Instance().lifeCount = 3;
  Boss& boss = *gpm->food->GetComponent<Boss>();
  Shooter& shooter = *Shooter::Instance();
  GameObject* blocker = StuckInThePath(boss);

  // The first weapon bounces off, shrinks with its colliders off and is kept.
  Ref<GameObject> first = shooter.weapon;
  Vector3 freshScale = first->transform().localScale();
  shooter.Shoot();
  ASSERT_TRUE(RunUntil([&] { return first->GetComponent<Weapon>()->_rikoshet; }, 120));
  ASSERT_TRUE(RunUntil([&] { return !first->activeSelf(); }, 60 * 3));
  // The next one is new (the first was still shrinking); the one after it is the first, taken back.
  ASSERT_NE(shooter.weapon.Get(), first.Get());
  Ref<GameObject> second = shooter.weapon;
  shooter.Shoot();
  ASSERT_TRUE(RunUntil([&] { return shooter.weapon.Get() != second.Get(); }, 120));
  ASSERT_EQ(shooter.weapon.Get(), first.Get());

  Weapon& again = *first->GetComponent<Weapon>();
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_EQ(first->transform().localScale(), freshScale);
  EXPECT_NEAR(first->transform().position().x, shooter.transform().position().x, 1e-4f);
  EXPECT_NEAR(first->transform().position().y, shooter.transform().position().y, 1e-4f);
  EXPECT_EQ(first->tag(), "Weapon");
  EXPECT_FALSE(again.isFired);
  EXPECT_FALSE(again.isInBoss);
  EXPECT_FALSE(again._rikoshet);
  EXPECT_FALSE(again._collisionExist);
  EXPECT_FALSE(again._bossTriggered);
  EXPECT_EQ(again.state, Weapon::WeaponState::idle);
  EXPECT_FALSE(again.ricoshet.IsRunning());
  EXPECT_TRUE(again._collider->enabled());
  EXPECT_TRUE(again._bladeCollider->enabled());
  EXPECT_TRUE(again._handleCollider->enabled());
  EXPECT_FALSE(again._rigidBody->isKinematic());
  EXPECT_EQ(again._rigidBody->velocity(), Vector2(0, 0));

  // With the path clear it flies straight up and sticks: a hit, no life lost.
  Destroy(blocker);
  Destroy(second.Get());
  Frames(2);
  int lives = TBM::Player::Instance().lifeCount;
  float health = boss.health;
  shooter.Shoot();
  Frames(3);
  EXPECT_GT(again._rigidBody->velocity().y, 0);
  EXPECT_NEAR(again._rigidBody->velocity().x, 0, 1e-3f);
  ASSERT_TRUE(RunUntil([&] { return boss.health < health; }, 120));
  EXPECT_TRUE(again.isInBoss);
  EXPECT_EQ(first->transform().parent(), &boss.transform());
  EXPECT_EQ(TBM::Player::Instance().lifeCount, lives);
}

}  // namespace
