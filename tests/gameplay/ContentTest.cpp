// The game's authored content as tools/content writes it: it loads without a word
// against it, every level starts with food that exists, every weapon flies fast
// enough and no faster than a physics step allows, and the built-in player's skill
// changes its timing, never what it may do.
#include <set>

#include "fixtures/GameFixture.h"
#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "gameplay/weapons/WeaponData.h"
#include "platform/data/Prefab.h"
#include "platform/data/Resources.h"
#include "platform/physics/Rigidbody2D.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

class ContentTest : public GameTest {};

// Warnings and errors that name a content file.
std::vector<std::string> ContentComplaints(const LogCapture& log) {
  std::vector<std::string> out;
  for (auto& line : log.lines()) {
    if (line.level < LogLevel::Warning) continue;
    for (const char* what : {"LevelsData", "WeaponsData", "prefabs/", "art/", "sounds/", "outline"})
      if (line.text.find(what) != std::string::npos) out.push_back(line.text);
  }
  return out;
}

TEST_F(ContentTest, EverythingTheGeneratorWritesLoadsWithoutAWarning) {
  LogCapture log;
  LoadMain();
  const std::vector<LevelData>& levels = GameManager::Instance()->levels;
  ASSERT_GE(levels.size(), 40u);
  std::set<std::string> foods, bosses;
  for (const LevelData& level : levels) {
    foods.insert(level._foodPieceTemplate.sprite.path);
    EXPECT_FALSE(level._foodPieceTemplate.shadow.empty());
    EXPECT_GE(level._foodPieceTemplate.beatenFoodPieces.size(), 3u);
    GameObject* boss = Instantiate(*level.bossTemplate);
    ASSERT_NE(boss->GetComponent<Boss>(), nullptr) << boss->name();
    EXPECT_GT(boss->GetComponent<Boss>()->health, 0);
    EXPECT_EQ(boss->GetComponent<Boss>()->brokenDishes.size(), 4u) << boss->name();
    bosses.insert(boss->name());
    Destroy(boss);
  }
  EXPECT_GE(foods.size(), 12u);
  EXPECT_GE(bosses.size(), 8u);

  auto weapons = Resources::Load<WeaponsData>(WeaponsData::kCatalogue);
  ASSERT_TRUE(weapons);
  ASSERT_GE(weapons->_kitchenWeaponData.size(), 10u);
  const float impulse = Shooter::Instance()->accelerationOfShooting;
  std::set<std::string> looks, sounds;
  int storePage = 0;
  for (const WeaponData& w : weapons->_kitchenWeaponData) {
    SCOPED_TRACE(w.name);
    GameObject* made = Instantiate(*w.weaponTemplate);
    Weapon* weapon = made->GetComponent<Weapon>();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->_rigidBody.Get(), nullptr);
    float perStep = impulse / weapon->_rigidBody->mass() * Time::fixedDeltaTime();
    EXPECT_LT(perStep, Shooter::kMaxStepTravel);  // never passes a thin piece between two steps
    EXPECT_GT(perStep, 0.3f);                     // and still crosses the plate in a blink
    sounds.insert(weapon->ShootAudioClip().path);
    looks.insert(w.weaponShopImage.path);
    EXPECT_GE(w.priceInShop, 0);
    storePage += w.isAds ? 1 : 0;
    Destroy(made);
  }
  EXPECT_EQ(looks.size(), weapons->_kitchenWeaponData.size());   // each its own look
  EXPECT_EQ(sounds.size(), weapons->_kitchenWeaponData.size());  // and its own throw
  EXPECT_EQ(storePage, 1);
  Frames(2);
  EXPECT_EQ(ContentComplaints(log), std::vector<std::string>{});
}

TEST_F(ContentTest, EveryLevelStartsAndEachStageServesAFoodThatExists) {
  LogCapture log;
  LoadMain();
  const std::vector<LevelData>& levels = GameManager::Instance()->levels;
  const CacheManager& cache = *CacheManager::Instance();
  std::set<int> reached = {1};
  for (size_t n = 1; n <= levels.size(); ++n) {
    SCOPED_TRACE(n);
    const LevelData& level = levels[n - 1];
    for (const StageData& stage : level._stageData) {
      int pieces = 0, bombable = 0;
      ASSERT_TRUE(cache.CountPieces(stage.FoodTemplateName(), pieces, bombable)) << stage.FoodTemplateName();
      EXPECT_LT(stage._bombsOnStage, pieces);  // a piece is always left to cut
    }
    EXPECT_EQ(level.country, CountryOfWayPoint(level.wayPointBeforeBoss));
    if (reached.count(int(n))) reached.insert(level._unlockingLevelsOnComplete.begin(), level._unlockingLevelsOnComplete.end());
    ASSERT_TRUE(EnterLevel(int(n)));
    GamePlayManager* gpm = GamePlayManager::Instance();
    ASSERT_NE(gpm->food.Get(), nullptr);
    EXPECT_GT(gpm->food->GetComponent<Food>()->pieceCount, 0);
    Frames(2);
    GameManager::Instance()->StopGameProcess();
  }
  // Winning level after level reaches every level of the map, and the repairs' levels stay on the path.
  EXPECT_EQ(reached.size(), levels.size());
  EXPECT_EQ(levels[5]._unlockingLevelsOnComplete, std::vector<int>{7});
  EXPECT_EQ(levels[8]._unlockingLevelsOnComplete, std::vector<int>{10});
  EXPECT_EQ(ContentComplaints(log), std::vector<std::string>{});
}

TEST_F(ContentTest, AWeaponTooLightForThePhysicsStepFliesAtTheLimitAndIsNamedOnce) {
  LoadMain();
  ASSERT_TRUE(EnterLevel(1));
  Shooter& shooter = *Shooter::Instance();
  Rigidbody2D& body = *shooter.weapon->GetComponent<Weapon>()->_rigidBody;
  LogCapture log;
  EXPECT_FLOAT_EQ(shooter.LaunchImpulse(body), shooter.accelerationOfShooting);  // the knife: as thrown
  body.SetMass(0.1f);
  const float limit = Shooter::kMaxStepTravel / Time::fixedDeltaTime() * 0.1f;
  EXPECT_FLOAT_EQ(shooter.LaunchImpulse(body), limit);
  EXPECT_FLOAT_EQ(shooter.LaunchImpulse(body), limit);
  EXPECT_EQ(log.Count(LogLevel::Warning, "would fly"), 1);
  shooter.Shoot();
  Frames(3);
  EXPECT_LE(body.velocity().y * Time::fixedDeltaTime(), Shooter::kMaxStepTravel + 1e-3f);
  EXPECT_GT(body.velocity().y * Time::fixedDeltaTime(), 1.9f);
}

// Plays level `n` with the built-in player of `skill`, recording each frame a throw
// begins in and whether the tap surface took taps then.
struct Played {
  std::vector<int64_t> throwFrames;
  bool everThrewWithoutTheSurface = false;
  bool everTwoInFlight = false;
  bool won = false;
};

class SkillTest : public GameTest {
 protected:
  Played Play(int level, float skill, uint64_t seed) {
    Random::InitState(seed);
    LoadMain();
    EXPECT_TRUE(EnterLevel(level));
    GamePlayManager* gpm = GamePlayManager::Instance();
    gpm->isAvailableToContinue = false;
    AutoPlayer* player = engine().FindWithTag("Cat")->AddComponent<AutoPlayer>();
    player->skill = skill;
    Played out;
    const Object* lastThrown = nullptr;
    for (int frame = 0; frame < 60 * 120 && !gpm->IsDecided(); ++frame) {
      bool surface = gpm->shootPanel && gpm->shootPanel->activeInHierarchy();
      engine().Frame();
      int flying = 0;
      for (GameObject* w : engine().FindGameObjectsWithTag("Weapon")) {
        Weapon* weapon = w->GetComponent<Weapon>();
        if (!weapon || weapon->state != Shooter::WeaponState::fly) continue;
        ++flying;
        if (weapon != lastThrown && weapon->isFired) {
          lastThrown = weapon;
          out.throwFrames.push_back(Time::frameCount());
          if (!surface) out.everThrewWithoutTheSurface = true;
        }
      }
      if (flying > 1) out.everTwoInFlight = true;
    }
    out.won = gpm->state() == LevelState::won;
    return out;
  }
};

TEST_F(SkillTest, ACasualPlayerIsLateAndUnevenButOnlyTapsAsAPlayerCan) {
  EXPECT_FLOAT_EQ(AutoPlayer::ReactionDelay(1), 0);
  EXPECT_FLOAT_EQ(AutoPlayer::TimingError(1), 0);
  EXPECT_FLOAT_EQ(AutoPlayer::ReactionDelay(0.5f), 0.25f);  // 250 ms
  EXPECT_FLOAT_EQ(AutoPlayer::TimingError(0.5f), 0.06f);    // 60 ms

  Played best = Play(1, 1.0f, 5);
  Played slow = Play(1, 0.5f, 5);
  ASSERT_FALSE(best.throwFrames.empty());
  ASSERT_FALSE(slow.throwFrames.empty());
  // The first food is noticed a reaction delay later, and the finger is on its way a while.
  EXPECT_GE(slow.throwFrames.front() - best.throwFrames.front(), 15);
  EXPECT_NE(slow.throwFrames, best.throwFrames);
  for (const Played* p : {&best, &slow}) {
    EXPECT_FALSE(p->everThrewWithoutTheSurface);
    EXPECT_FALSE(p->everTwoInFlight);
    for (size_t i = 1; i < p->throwFrames.size(); ++i) EXPECT_GE(p->throwFrames[i] - p->throwFrames[i - 1], 6);
  }
  EXPECT_TRUE(best.won);
  EXPECT_TRUE(slow.won);  // the first level is a casual player's too
}

}  // namespace
