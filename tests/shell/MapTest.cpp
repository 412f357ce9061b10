// The level map as the player meets it: the unlock lists it repairs once, the
// chains that keep locked levels shut, the cat's walk that ends in the level
// start, dragging and flinging, and the video for gold.
#include <optional>

#include "fixtures/GameFixture.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/animation/Animator.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/LocalVideoAds.h"
#include "shell/map/MapButton.h"
#include "shell/map/MapCat.h"
#include "shell/map/MapController.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/MapScreen.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

class MapTest : public GameTest {
 protected:
  // The main scene with `unlocked` stored (absent when empty), then the map shown.
  void OpenMap(const std::string& unlocked) {
    LoadMain();
    Frames(40);  // the start-up screens are through
    if (!unlocked.empty()) StoredSettings::SetString(keys::kUnlockedLevels, unlocked);
    map = MapController::Instance();
    ASSERT_NE(map, nullptr);
    map->ShowMap();
    Frames(2);
    cat = map->mapCat.Get();
    ASSERT_NE(cat, nullptr);
  }
  MapButton& Button(int level) {
    for (MapButton* b : map->mapPanel->GetComponentsInChildren<MapButton>(true))
      if (b->level == level) return *b;
    throw std::runtime_error("no button for level " + std::to_string(level));
  }
  // Drags the map, as a finger does, until the level's button is in the middle of the screen.
  void BringIntoView(MapButton& button) {
    ui::UiSystem::Of(engine()).Raycast({0, 0});
    const RectF& r = button.GetComponent<ui::RectTransform>()->screenRect();
    float dx = 540 - (r.x + r.w * 0.5f);
    glm::vec2 at{540, 1650};
    engine().input().Press(at);
    Frames(1);
    for (int step = 1; step <= 10; ++step) {
      engine().input().Move(at + glm::vec2{dx * float(step) / 10, 0});
      Frames(1);
    }
    for (int still = 0; still < 8; ++still) {  // held still before letting go: no glide
      engine().input().Move(at + glm::vec2{dx, 0});
      Frames(1);
    }
    engine().input().Release(at + glm::vec2{dx, 0});
    RunUntil([&] { return map->chatScrollRect->velocity() == 0.0f; }, 600);
    Frames(1);
  }
  void TapLevel(int level) {
    BringIntoView(Button(level));
    TapOn(Button(level));
  }
  bool Started(int level) {
    GamePlayManager* gpm = GamePlayManager::Instance();
    return gpm && gpm->activeLevel == level && gpm->state() == LevelState::stage;
  }
  bool MapShown() const { return map->mapPanel->activeInHierarchy(); }

  MapController* map = nullptr;
  MapCat* cat = nullptr;
};

TEST_F(MapTest, OldUnlockListsAreRepairedOnceAndTheFlagsAreSetWhateverHappened) {
  struct Case {
    const char* name;
    std::string stored;
    std::optional<int> second, third;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"fresh install", "", {}, {}, {1}},
      {"passed 6 on an old map", R"({"unlockedLevels":[1,2,3,4,5,6]})", {}, {}, {1, 2, 3, 4, 5, 6, 7}},
      {"passed 9 on an old map", R"({"unlockedLevels":[1,2,3,4,5,6,7,8,9]})", {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"passed 6 and 9", R"({"unlockedLevels":[1,2,3,4,5,6,8,9]})", {}, {}, {1, 2, 3, 4, 5, 6, 8, 9, 7, 10}},
      {"both repairs done", R"({"unlockedLevels":[1,2,3,4,5,6,9]})", 1, 1, {1, 2, 3, 4, 5, 6, 9}},
      {"only the first done", R"({"unlockedLevels":[1,2,3,4,5,6,9]})", 1, 0, {1, 2, 3, 4, 5, 6, 9, 10}},
  };
  LoadMain();
  map = MapController::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredSettings::DeleteAll();
    if (!c.stored.empty()) StoredSettings::SetString(keys::kUnlockedLevels, c.stored);
    if (c.second) StoredSettings::SetInt(keys::kSecondVersion, *c.second);
    if (c.third) StoredSettings::SetInt(keys::kThirdVersion, *c.third);
    map->ShowMap();
    EXPECT_EQ(map->unlockedLevels(), c.after);
    EXPECT_EQ(StoredSettings::GetInt(keys::kSecondVersion), 1);
    EXPECT_EQ(StoredSettings::GetInt(keys::kThirdVersion), 1);
    map->HideMap();
    UnlockedLevels stored = UnlockedLevelsStore::Load();
    EXPECT_EQ(stored.unlockedLevels, c.after);
  }
  // A level taken out by hand later is not put back: the repairs ran once.
  StoredSettings::SetString(keys::kUnlockedLevels, R"({"unlockedLevels":[1,2,3,4,5,6]})");
  map->ShowMap();
  EXPECT_EQ(map->unlockedLevels(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MapTest, TheFirstPlacementIsWaypointZeroThenTheCatStandsPastTheHighestLevel) {
  LogCapture log;
  OpenMap(R"({"unlockedLevels":[1,2,3]})");
  // Level 2 asked first and met no "FirstMap": waypoint 0; level 3 then put it past its button.
  EXPECT_TRUE(log.Has("first key"));
  EXPECT_TRUE(StoredSettings::HasKey(keys::kFirstMap));
  EXPECT_EQ(cat->currentWayPointIndex, Button(3).wayPointBeforeBoss + 1);
  EXPECT_EQ(map->lastOpenedLevel, 3);
}

TEST_F(MapTest, OnlyLevelOneOpenLeavesTheCatWhereTheMapPutItAndLocksTheRest) {
  OpenMap("");
  EXPECT_EQ(cat->currentWayPointIndex, 0);
  EXPECT_FALSE(Button(1).lockChain->activeSelf());
  for (int level : {2, 3, 12}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(Button(level).lockChain->activeSelf());
    EXPECT_FALSE(Button(level).GetComponent<ui::Button>()->interactable());
  }
}

TEST_F(MapTest, ALockedLevelDoesNotStartWhenTapped) {
  OpenMap(R"({"unlockedLevels":[1,2]})");
  TapLevel(3);
  Frames(300);
  EXPECT_TRUE(MapShown());
  EXPECT_FALSE(StoredSettings::HasKey(keys::kActiveLevel));
  EXPECT_NE(GamePlayManager::Instance()->state(), LevelState::stage);
}

TEST_F(MapTest, TheCatWalksBackToTheAfterWaypointOfAnEarlierLevelAndStartsItThere) {
  OpenMap(R"({"unlockedLevels":[1,2,3]})");
  const int start = Button(3).wayPointBeforeBoss + 1;  // past the level last opened
  ASSERT_EQ(cat->currentWayPointIndex, start);
  MapButton& two = Button(2);
  ASSERT_GT(start, two.wayPointAfterBoss);
  std::vector<int> back;  // one waypoint at a time, down to the level's after-waypoint
  for (int i = start; i >= two.wayPointAfterBoss; --i) back.push_back(i);
  TapLevel(2);
  EXPECT_EQ(StoredSettings::GetInt(keys::kActiveLevel), 2);
  std::vector<int> visited;
  ASSERT_TRUE(RunUntil([&] {
    if (visited.empty() || visited.back() != cat->currentWayPointIndex) visited.push_back(cat->currentWayPointIndex);
    return Started(2);
  }, 900));
  EXPECT_EQ(visited, back);
  EXPECT_FALSE(MapShown());
  EXPECT_EQ(cat->currentWayPointIndex, two.wayPointAfterBoss);
}

TEST_F(MapTest, TheCatWalksForwardToALaterLevelAndAfterItStandsPastIt) {
  StoredSettings::SetInt(keys::kFirstMap, 0);
  StoredSettings::SetInt(keys::kActiveLevel, 1);
  OpenMap(R"({"unlockedLevels":[1,2,3]})");
  ASSERT_EQ(cat->currentWayPointIndex, 0);
  TapLevel(3);
  ASSERT_TRUE(RunUntil([&] { return cat->currentWayPointIndex == Button(3).wayPointBeforeBoss && cat->mapCatState == MapCat::MapCatState::Idle; }, 900));
  EXPECT_FALSE(Started(3));  // it arrives, then waits a second
  ASSERT_TRUE(RunUntil([&] { return Started(3); }, 70));
  EXPECT_EQ(cat->currentWayPointIndex, Button(3).wayPointAfterBoss);
}

TEST_F(MapTest, TappingTheLevelTheCatStandsAtStartsItAfterOneSecond) {
  StoredSettings::SetInt(keys::kFirstMap, 0);
  StoredSettings::SetInt(keys::kActiveLevel, 2);
  LogCapture log;
  OpenMap(R"({"unlockedLevels":[1,2]})");
  ASSERT_EQ(cat->currentWayPointIndex, Button(2).wayPointBeforeBoss);
  TapLevel(2);
  Frames(2);
  EXPECT_TRUE(log.Has("OnTarget"));
  Frames(45);
  EXPECT_FALSE(Started(2));
  ASSERT_TRUE(RunUntil([&] { return Started(2); }, 30));
}

TEST_F(MapTest, AFlingGlidesOnAfterTheFingerLeavesAndStops) {
  OpenMap("");
  ui::ScrollRect& scroll = *map->chatScrollRect;
  scroll.SetHorizontalNormalizedPosition(0);
  engine().input().Press({900, 1100});
  Frames(1);
  for (int x = 860; x >= 500; x -= 40) {
    engine().input().Move({float(x), 1100});
    Frames(1);
  }
  engine().input().Release({500, 1100});
  Frames(1);
  float released = scroll.horizontalNormalizedPosition();
  EXPECT_GT(released, 0.0f);
  Frames(20);
  EXPECT_GT(scroll.horizontalNormalizedPosition(), released);
  ASSERT_TRUE(RunUntil([&] { return scroll.velocity() == 0.0f; }, 600));
  float rest = scroll.horizontalNormalizedPosition();
  Frames(30);
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), rest);
}

TEST_F(MapTest, AWatchedVideoPaysTenGoldAndAnUnwatchedOneLeavesNothingBehind) {
  OpenMap("");
  MapScreen* screen = map->GetComponent<MapScreen>();
  TBM::Player& player = TBM::Player::Instance();
  int gold = player.gold;
  LocalVideoAds::SetMode(AdsMode::skip);
  TapOn(*screen->videoButton);
  Frames(600);
  EXPECT_EQ(player.gold, gold);
  LocalVideoAds::SetMode(AdsMode::ready);
  TapOn(*screen->videoButton);
  ASSERT_TRUE(RunUntil([&] { return player.gold != gold; }, 900));
  Frames(600);
  EXPECT_EQ(player.gold, gold + MapController::kGoldForVideo);  // one video, one reward
  EXPECT_EQ(StoredSettings::GetInt(keys::kGold), player.gold);
}

}  // namespace
