// The fortune wheel played with real throws: the sector the weapon sticks in pays
// exactly its prize, the second spin for a video pays five coins on the sector that
// paid, and the wheel leads on to the map. And the journey from a fresh start
// through three levels and the map to the wheel.
#include <cmath>

#include "fixtures/GameFixture.h"
#include "fixtures/LevelPlay.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/screens/BossDefeatedScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/LocalVideoAds.h"
#include "shell/map/MapButton.h"
#include "shell/map/MapCat.h"
#include "shell/map/MapController.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"
#include "shell/wheel/FortuneWheel.h"
#include "shell/wheel/FortuneZone.h"
#include "shell/wheel/Tweener.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;
using Award = FortuneWheel::Award;

namespace {

class FortuneWheelTest : public GameTest {
 protected:
  void OpenWheel() {
    if (!wheel) {
      LoadMain();
      Frames(40);
      ASSERT_TRUE(EnterLevel(1));
      Frames(2);
      gm = GameManager::Instance();
      wheel = gm->fortuneWheel->GetComponent<FortuneWheel>();
      ASSERT_NE(wheel, nullptr);
    }
    gm->ShowFortuneWheel();  // what the boss-defeated screen's next does after enough bosses
    Frames(1);
    ASSERT_TRUE(wheel->gameObject().activeSelf());
    EXPECT_FALSE(Cat::Instance()->gameObject().activeSelf());  // the wheel takes the level cat's place
  }
  // Waits out the speed-up (no throw meanwhile), then throws like a player and waits for the catch.
  FortuneZone* ThrowAtTheWheel(int extraFrames) {
    Vector3 from = Shooter::Instance()->weapon->transform().position();
    Frames(5);
    testing_support::TapToThrow(engine());
    Frames(2);
    EXPECT_NEAR(glm::distance(Shooter::Instance()->weapon->transform().position(), from), 0.0f, 1e-4f)
        << "a tap while the wheel speeds up throws nothing";
    RunUntil([&] { return !wheel->tweener->accelerating(); }, 300);
    Frames(extraFrames);
    testing_support::TapToThrow(engine());
    FortuneZone* caught = nullptr;
    RunUntil([&] { return (caught = Holder()) != nullptr; }, 120);
    return caught;
  }
  FortuneZone* Holder() {
    for (const Ref<FortuneZone>& z : wheel->zones)
      for (int i = 0; z && i < z->transform().childCount(); ++i)
        if (z->transform().GetChild(i)->gameObject().CompareTag("Weapon")) return z.Get();
    return nullptr;
  }
  // Where the caught weapon stands in the wheel's own frame (it turns with its sector):
  // within that sector's quarter, give or take the blade's reach past the pivot.
  static bool InItsQuarter(const FortuneZone& zone, const FortuneWheel& w, const GameObject& weapon) {
    for (size_t i = 0; i < w.zones.size(); ++i) {
      if (w.zones[i].Get() != &zone) continue;
      Vector3 local = w.transform().InverseTransformPoint(weapon.transform().position());
      float angle = std::atan2(local.y, local.x) * 180.0f / 3.14159265f;
      float off = std::fmod(std::fabs(angle - 90.0f * float(i)) + 3600.0f, 360.0f);
      return std::min(off, 360.0f - off) <= 45.0f + 15.0f;
    }
    return false;
  }
  static int GoldOf(Award a) {
    switch (a) {
      case Award::oneCoin: return 1;
      case Award::threeCoin: return 3;
      case Award::oneWeapon: return 2;
      case Award::fiveCoin: return 5;
      case Award::oneHeart: return 0;
    }
    return 0;
  }
  TBM::Player& player() { return TBM::Player::Instance(); }
  bool Shown(GameObject* o) { return o && o->activeInHierarchy(); }

  GameManager* gm = nullptr;
  FortuneWheel* wheel = nullptr;
};

TEST_F(FortuneWheelTest, TheSectorTheWeaponSticksInPaysExactlyItsPrize) {
  LocalVideoAds::SetMode(AdsMode::none);
  for (int extra : {0, 23, 47, 71}) {
    SCOPED_TRACE(extra);
    OpenWheel();
    player().lifeCount = 1;
    int gold = player().gold, lives = player().lifeCount;
    FortuneZone* zone = ThrowAtTheWheel(extra);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(InItsQuarter(*zone, *wheel, zone->transform().GetChild(zone->transform().childCount() - 1)->gameObject()));
    EXPECT_EQ(wheel->earnedAward, zone->startAward);
    EXPECT_EQ(player().gold, gold + GoldOf(zone->startAward));
    EXPECT_EQ(player().lifeCount, lives + (zone->startAward == Award::oneHeart ? 1 : 0));
    EXPECT_EQ(zone->currentAward, Award::fiveCoin);
    ASSERT_TRUE(RunUntil([&] { return Shown(wheel->awardPopup.Get()); }, 70));
    EXPECT_EQ(wheel->tweener->rotationSpeed, 0.0f);
    TapOn(*wheel->awardOkButton);
    ASSERT_TRUE(Shown(wheel->rotateAgainPopup.Get()));
    TapOn(*wheel->noThanksButton);  // no video: on to the map
    EXPECT_FALSE(wheel->gameObject().activeSelf());
    EXPECT_TRUE(Cat::Instance()->gameObject().activeSelf());
    EXPECT_TRUE(MapController::Instance()->mapPanel->activeSelf());
    MapController::Instance()->HideMap();
  }
}

TEST_F(FortuneWheelTest, AHeartFillsUpToThreeLivesAndNoMore) {
  OpenWheel();
  for (auto [before, after] : {std::pair{1, 2}, {2, 3}, {3, 3}}) {
    player().lifeCount = before;
    wheel->GetAward(Award::oneHeart);
    EXPECT_EQ(player().lifeCount, after) << before;
  }
}

TEST_F(FortuneWheelTest, TheSecondSpinForAVideoPaysFiveCoinsOnThePaidSectorThenGoesToTheMap) {
  LocalVideoAds::SetMode(AdsMode::ready);
  OpenWheel();
  FortuneZone* first = ThrowAtTheWheel(0);
  ASSERT_NE(first, nullptr);
  Award paid = first->startAward;
  ASSERT_TRUE(RunUntil([&] { return Shown(wheel->awardPopup.Get()); }, 70));
  TapOn(*wheel->awardOkButton);
  ASSERT_TRUE(Shown(wheel->rotateAgainPopup.Get()));
  // A video that fails leaves the offer open and the wheel still.
  LocalVideoAds::SetMode(AdsMode::fail);
  TapOn(*wheel->spinAgainButton);
  Frames(400);
  EXPECT_TRUE(Shown(wheel->rotateAgainPopup.Get()));
  EXPECT_EQ(wheel->tweener->rotationSpeed, 0.0f);
  LocalVideoAds::SetMode(AdsMode::ready);
  TapOn(*wheel->spinAgainButton);
  ASSERT_TRUE(RunUntil([&] { return !Shown(wheel->rotateAgainPopup.Get()); }, 900));
  // The paid sector shows its replacement, and the stuck weapon is gone.
  Ref<GameObject> icon = paid == Award::oneCoin ? wheel->oneCoinOnWheel : paid == Award::threeCoin ? wheel->threeCoinOnWheel
                         : paid == Award::oneHeart ? wheel->heartOnWheel : wheel->weaponOnWheel;
  Ref<GameObject> instead = paid == Award::oneCoin ? wheel->awardInsteadOneCoin
                            : paid == Award::threeCoin ? wheel->awardInsteadThreeCoin
                            : paid == Award::oneHeart ? wheel->awardInsteadHeart : wheel->awardInsteadWeapon;
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_TRUE(instead->activeSelf());
  Frames(2);
  EXPECT_EQ(Holder(), nullptr);

  // Throws until one lands in the sector that paid: it pays five coins; others pay their own.
  player().lifeCount = 1;
  int gold = player().gold, lives = player().lifeCount;
  FortuneZone* second = ThrowAtTheWheel(0);
  ASSERT_NE(second, nullptr);
  Award expected = second == first ? Award::fiveCoin : second->startAward;
  EXPECT_EQ(wheel->earnedAward, expected);
  EXPECT_EQ(player().gold, gold + GoldOf(expected));
  EXPECT_EQ(player().lifeCount, lives + (expected == Award::oneHeart ? 1 : 0));
  ASSERT_TRUE(RunUntil([&] { return Shown(wheel->awardPopup.Get()); }, 70));
  TapOn(*wheel->awardOkButton);  // no second offer: straight to the map
  EXPECT_FALSE(Shown(wheel->rotateAgainPopup.Get()));
  EXPECT_FALSE(wheel->gameObject().activeSelf());
  EXPECT_FALSE(levelscreens::TheGameScreen()->gameObject().activeSelf());
  EXPECT_TRUE(MapController::Instance()->mapPanel->activeSelf());

  // Opened again, the wheel is clean: no stuck weapons, the scene's icons, the scene's prizes.
  MapController::Instance()->HideMap();
  OpenWheel();
  Frames(2);
  EXPECT_EQ(Holder(), nullptr);
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_FALSE(instead->activeSelf());
  for (const Ref<FortuneZone>& z : wheel->zones) EXPECT_EQ(z->currentAward, z->startAward);
}

TEST_F(FortuneWheelTest, FromAFreshStartThroughThreeLevelsAndTheMapToTheWheel) {
  LocalVideoAds::SetMode(AdsMode::none);
  LoadMain();
  Frames(40);
  auto* home = dynamic_cast<HomeScreen*>(ScreenManager::Instance()->homeScreen.Get());
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->gameObject().activeSelf());
  TapOn(*home->playButton);  // a fresh install's play: level 1
  Frames(2);
  MapController* map = MapController::Instance();
  BossDefeatedScreen* defeated = levelscreens::TheBossDefeatedScreen();
  wheel = GameManager::Instance()->fortuneWheel->GetComponent<FortuneWheel>();
  LogCapture log;
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(GamePlayManager::Instance()->activeLevel, level);
    ASSERT_TRUE(testing_support::WinTheLevel(engine()));
    ASSERT_TRUE(RunUntil([&] { return defeated->gameObject().activeSelf(); }, 120));
    Frames(70);
    TapOn(*defeated->nextButton);
    Frames(2);
    if (level == 3) break;
    // The map, with the next level's chain falling and the cat walking to it.
    ASSERT_TRUE(map->mapPanel->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return log.Has("Level " + std::to_string(level) + " unlocked!"); }, 120));
    MapButton* next = nullptr;
    for (MapButton* b : map->mapPanel->GetComponentsInChildren<MapButton>(true))
      if (b->level == level + 1) next = b;
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(RunUntil([&] { return next->buttonAnimator->IsInState("MapButtonPulsing"); }, 200));
    EXPECT_FALSE(next->lockChain->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return map->mapCat->mapCatState == MapCat::MapCatState::Idle; }, 300));
    Frames(70);
    TapOn(*next);
    ASSERT_TRUE(RunUntil([&] { return !map->mapPanel->activeSelf(); }, 900));
    EXPECT_TRUE(next->buttonAnimator->IsInState("Idle"));
    Frames(2);
  }
  // The third boss opens the wheel, behind its banner; a weapon thrown at it pays, and the map follows.
  ASSERT_TRUE(wheel->gameObject().activeSelf());
  EXPECT_TRUE(ScreenManager::Instance()->beforeFortuneWheelPopup->activeSelf());
  int gold = TBM::Player::Instance().gold;
  FortuneZone* zone = ThrowAtTheWheel(0);
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(ScreenManager::Instance()->beforeFortuneWheelPopup->activeSelf());
  EXPECT_EQ(TBM::Player::Instance().gold, gold + GoldOf(zone->startAward));
  ASSERT_TRUE(RunUntil([&] { return Shown(wheel->awardPopup.Get()); }, 70));
  TapOn(*wheel->awardOkButton);
  TapOn(*wheel->noThanksButton);
  EXPECT_TRUE(map->mapPanel->activeSelf());
  EXPECT_EQ(StoredSettings::GetInt(keys::kGold), TBM::Player::Instance().gold);
}

}  // namespace
