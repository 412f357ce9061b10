// Boss and time challenges played as a player plays them: taps on the tap panel,
// real throws and physics, the built-in player where the aim has to follow moving pieces.
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "fixtures/GameFixture.h"
#include "gameplay/cat/BeatenFoodPiece.h"
#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/PauseScreen.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/animation/Animator.h"
#include "platform/data/Resources.h"
#include "gameplay/food/PieceHitArea.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"

using namespace engine;
using testing_support::AssetsWith;
using testing_support::GameTest;
using Json = nlohmann::json;

namespace {

std::string Read(const std::string& rel) {
  std::ifstream in(Application::DefaultAssetsPath() + "/" + rel);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The teapot with another health.
std::string BossWithHealth(float health) {
  Json boss = Json::parse(Read("prefabs/bosses/teapot.json"));
  for (Json& c : boss["components"])
    if (c["type"] == "Boss") c["fields"]["health"] = health;
  return boss.dump();
}

struct TimeValues {
  int bombs = 0;
  float seconds = 30;
  int pieces = 3;
  float speed = 1.0f;  // every piece flies at this speed (times the catalogue's factor)
  int pauseMin = 1, pauseMax = 4;
};

// A time catalogue of two challenges with these values.
std::string TimeCatalogue(const TimeValues& v) {
  Json item = {{"_levelId", 0},
               {"_bomdCount", v.bombs},
               {"_timeMax", v.seconds},
               {"_foodMax", v.pieces},
               {"_speedMin", v.speed},
               {"_speedMax", v.speed},
               {"_timeBeetwenSpawnMin", v.pauseMin},
               {"_timeBeetwenSpawnMax", v.pauseMax},
               {"_foodPieceTemplates",
                Json::array({{{"sprite", "art/food/pizza_piece.svg"},
                              {"beatenFoodPieces", {"prefabs/bits/pizza_bit_1", "prefabs/bits/pizza_bit_2",
                                                    "prefabs/bits/pizza_bit_3"}}}})}};
  Json second = item;
  second["_levelId"] = 1;
  return Json{{"_timeChallangeItemDatas", {item, second}}, {"_speedKoef", 1.0}}.dump();
}

// One straight curve across the screen at height `y`.
std::string OneCurveAt(float y) {
  Json line = {{"name", "Line"}};
  line["components"] = Json::array(
      {{{"type", "PathCurved"}, {"fields", {{"point", Json::array({{{"ref", "Line/A"}}, {{"ref", "Line/B"}}})}}}}});
  line["children"] = Json::array({{{"name", "A"}, {"position", {-7.0, y}}}, {{"name", "B"}, {"position", {7.0, y}}}});
  Json curves = {{"name", "TimeCurves"}};
  curves["components"] =
      Json::array({{{"type", "CurvedManager"}, {"fields", {{"_paths", Json::array({{{"ref", "Line"}}})}}}}});
  curves["children"] = Json::array({line});
  return curves.dump();
}

class ChallengesTest : public GameTest {
 protected:
  void Start(const std::vector<std::pair<std::string, std::string>>& changed, ChallengeKind kind) {
    static int run = 0;
    RestartWithAssets(AssetsWith("challenges-" + std::to_string(run++), changed));
    LoadMain();
    gpm = GamePlayManager::Instance();
    ASSERT_NE(gpm, nullptr);
    EnterChallenge(kind);
    Frames(1);
  }
  // A tap on the tap panel, below the game screen's header.
  void Tap() {
    engine().input().Press({540, 1500});
    engine().input().Release({540, 1500});
    Frames(1);
  }
  bool WeaponWaiting() {
    Shooter* s = Shooter::Instance();
    Weapon* w = s && s->weapon ? s->weapon->GetComponent<Weapon>() : nullptr;
    return w && !w->isFired && gpm->shootPanel->activeInHierarchy();
  }
  std::vector<FoodPiece*> Flying(bool bombs) {
    std::vector<FoodPiece*> out;
    for (auto& m : gpm->_curvedPiace)
      if (m && m->foodPiece && m->foodPiece->gameObject().activeInHierarchy() && m->foodPiece->recreateAsBomb == bombs)
        out.push_back(m->foodPiece.Get());
    return out;
  }
  GamePlayManager* gpm = nullptr;
};

// --- boss challenges ---------------------------------------------------------

TEST_F(ChallengesTest, TheSharedBarFallsWithEveryStuckWeaponAndTheFifthWins) {
  Json catalogue = {{"_bossChallangeItemData",
                     {{{"_levelId", 0}, {"_speed", 1}, {"bossTemplates", {"prefabs/bosses/b200", "prefabs/bosses/b300"}}},
                      {{"_levelId", 1}, {"_speed", 1}, {"bossTemplates", {"prefabs/bosses/b200", "prefabs/bosses/b300"}}}}}};
  Start({{"LevelsData/BossChallange.json", catalogue.dump()},
         {"prefabs/bosses/b200.json", BossWithHealth(200)},
         {"prefabs/bosses/b300.json", BossWithHealth(300)}},
        ChallengeKind::boss);
  ASSERT_TRUE(gpm->IsBossGame());
  EXPECT_FALSE(gpm->isAvailableToContinue);  // no continue in a challenge
  EXPECT_FLOAT_EQ(gpm->progressPercent, 1.0f);
  int gold = TBM::Player::Instance().gold;

  // The holder stands still; the boss being hit waits above the launcher and turns
  // a third between throws, so each weapon finds a free side.
  gpm->foodTweener->SetEnabled(false);
  const float x = Shooter::Instance()->transform().position().x;
  Ref<GameObject> first = gpm->food, second = gpm->food1;
  auto aim = [&](GameObject& at, Ref<GameObject>& away, float turn) {
    at.transform().SetPosition({x, 2.5f, 0});
    at.transform().SetEulerAngles({0, 0, turn});
    if (away) away->transform().SetPosition({x + 5, 2.5f, 0});
  };
  std::vector<float> bar;
  int throws = 0;
  for (int hit = 0; hit < 5; ++hit) {
    Ref<GameObject> target = hit < 2 ? first : second;
    ASSERT_TRUE(RunUntil([&] { return WeaponWaiting(); }, 200)) << "hit " << hit;
    ASSERT_TRUE(target);
    aim(*target, hit < 2 ? second : first, 120.0f * float(hit));
    Frames(1);
    Tap();
    ++throws;
    ASSERT_TRUE(RunUntil([&] { return WeaponWaiting() || gpm->IsDecided(); }, 120)) << "hit " << hit;
    bar.push_back(gpm->progressPercent);
    if (hit == 3) EXPECT_EQ(StoredSettings::GetInt("BossChallange"), 0);  // one boss still stands
  }
  EXPECT_EQ(throws, 5);
  EXPECT_NEAR(bar[0], 0.8f, 1e-5);  // 400 of 500 left
  EXPECT_NEAR(bar[1], 0.6f, 1e-5);
  ASSERT_TRUE(RunUntil([&] { return gpm->IsDecided(); }, 120));  // 1 s of breaking
  EXPECT_EQ(gpm->state(), LevelState::won);
  EXPECT_EQ(StoredSettings::GetInt("BossChallange"), 1);
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 3);
  EXPECT_EQ(LevelEvents::Of().showBossChallengeEnd.raised(), 1);
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);  // no throw cost a life
}

TEST_F(ChallengesTest, TheBossesReverseEveryOneToNineSeconds) {
  Start({}, ChallengeKind::boss);
  FoodTweener& tweener = *gpm->foodTweener;
  std::vector<float> intervals;
  float sign = tweener.rotationSpeed > 0 ? 1.0f : -1.0f;
  float since = 0;
  bool first = true;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    Frames(1);
    since += Time::deltaTime();
    float now = tweener.rotationSpeed > 0 ? 1.0f : -1.0f;
    if (now == sign) continue;
    if (!first) intervals.push_back(since);  // the first reversal comes at once
    first = false;
    sign = now;
    since = 0;
  }
  ASSERT_GE(intervals.size(), 8u);
  float low = 10, high = 0;
  for (float t : intervals) {
    EXPECT_GE(t, 1.0f - 1.5f / 60);
    EXPECT_LE(t, 9.0f + 1.5f / 60);
    low = std::min(low, t);
    high = std::max(high, t);
  }
  EXPECT_GT(high - low, 1.0f);  // drawn, not fixed
  EXPECT_NEAR(std::fabs(tweener.rotationSpeed), tweener.defaultSpeed * gpm->levelSpeedScale, 1e-3);
}

// --- time challenges ---------------------------------------------------------

TEST_F(ChallengesTest, TheLastPieceWinsWithTimeLeftAndTheNextChallengeBecomesCurrent) {
  Start({{"LevelsData/TimeLevelData.json", TimeCatalogue({.bombs = 0, .seconds = 40, .pieces = 4})}},
        ChallengeKind::time);
  ASSERT_TRUE(gpm->IsTimeGame());
  EXPECT_EQ(Flying(false).size(), 4u);  // four pieces fly at once
  int gold = TBM::Player::Instance().gold;
  engine().FindWithTag("Cat")->AddComponent<AutoPlayer>();  // throws when a piece will cross its path
  ASSERT_TRUE(RunUntil([&] { return gpm->IsDecided(); }, 60 * 40));
  EXPECT_EQ(gpm->state(), LevelState::won);
  EXPECT_EQ(gpm->_foodCount, 4);
  EXPECT_GT(gpm->_time, 0);
  EXPECT_FALSE(gpm->_timerIsActive);
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 3);
  EXPECT_EQ(StoredSettings::GetInt("TimeChallange"), 1);
  // Winning the last challenge keeps it current.
  EXPECT_EQ(LevelEvents::Of().showTimeChallengeEnd.raised(), 1);
  float left = gpm->_time;
  Frames(60);
  EXPECT_FLOAT_EQ(gpm->_time, left);  // the clock stopped
}

TEST_F(ChallengesTest, TheClockRunningOutLosesAndKeepsTheChallenge) {
  Start({{"LevelsData/TimeLevelData.json", TimeCatalogue({.bombs = 0, .seconds = 3, .pieces = 30})}},
        ChallengeKind::time);
  GameObject* holderChild = GameObject::Create("Child", &gpm->transform());
  Ref<GameObject> child(holderChild);
  Frames(60);
  EXPECT_LT(gpm->_time, 2.1f);
  EXPECT_FALSE(gpm->IsDecided());
  ASSERT_TRUE(RunUntil([&] { return gpm->IsDecided(); }, 200));
  EXPECT_EQ(gpm->state(), LevelState::lost);
  EXPECT_TRUE(gpm->gameOverChallange);
  Frames(1);
  EXPECT_FALSE(child);  // the controller's children are gone
  EXPECT_EQ(StoredSettings::GetInt("TimeChallange"), 0);
  EXPECT_EQ(LevelEvents::Of().showTimeChallengeEnd.raised(), 1);
}

TEST_F(ChallengesTest, AFlyingBombTakesEveryLifeAndEndsTheChallengeOnce) {
  struct Case {
    int pieces;  // to cut; 1: the same throw may cut the last one while the bomb goes off
  };
  for (Case c : {Case{40}, Case{1}}) {
    SCOPED_TRACE(c.pieces);
    Start({{"LevelsData/TimeLevelData.json",
            TimeCatalogue({.bombs = 20, .seconds = 40, .pieces = c.pieces, .speed = 1.2f, .pauseMin = 2, .pauseMax = 3})},
           {"prefabs/time/TimeCurves.json", OneCurveAt(2.0f)}},
          ChallengeKind::time);
    // Everything flies along one line; the bomb follows the first wave after its pause.
    ASSERT_TRUE(RunUntil([&] { return !Flying(true).empty(); }, 300));
    FoodPiece& bomb = *Flying(true).front();
    const float x = Shooter::Instance()->transform().position().x;
    // The weapon climbs to the line in about 0.17 s; the bomb moves 1.2 units a second.
    ASSERT_TRUE(RunUntil([&] { return bomb.transform().position().x > x - 0.3f; }, 60 * 12));
    ASSERT_TRUE(WeaponWaiting());
    Tap();
    ASSERT_TRUE(RunUntil([&] { return gpm->touchBomb; }, 60));
    ASSERT_TRUE(RunUntil([&] { return gpm->IsDecided(); }, 200));
    Frames(60 * 3);  // the explosion runs out
    EXPECT_EQ(LevelEvents::Of().showTimeChallengeEnd.raised(), 1);
    if (c.pieces > 1) {
      EXPECT_EQ(gpm->state(), LevelState::lost);
      EXPECT_EQ(StoredSettings::GetInt("TimeChallange"), 0);
    }
  }
}

TEST_F(ChallengesTest, PausingStopsTheClockWhileThePiecesFlyOn) {
  Start({{"LevelsData/TimeLevelData.json", TimeCatalogue({.bombs = 0, .seconds = 40, .pieces = 30})}},
        ChallengeKind::time);
  Frames(60);
  GameScreen* game = levelscreens::TheGameScreen();
  PauseScreen* pause = levelscreens::ThePauseScreen();
  ASSERT_TRUE(game && pause);
  TapOn(*game->pauseButton);
  EXPECT_TRUE(pause->gameObject().activeSelf());
  EXPECT_FALSE(gpm->_timerIsActive);
  float left = gpm->_time;
  CurvedMovePieace* mover = nullptr;
  for (auto& m : gpm->_curvedPiace)
    if (m) mover = m.Get();
  ASSERT_NE(mover, nullptr);
  Ref<GameObject> piece(&mover->gameObject());
  Vector3 before = mover->transform().position();
  int launched = LevelEvents::Of().updateTime.raised();
  Frames(60 * 4);
  EXPECT_FLOAT_EQ(gpm->_time, left);
  EXPECT_EQ(LevelEvents::Of().updateTime.raised(), launched);  // the clock is still
  EXPECT_TRUE(!piece || glm::length(mover->transform().position() - before) > 1.0f);  // the pieces fly on
  size_t flying = Flying(false).size();
  EXPECT_GT(flying, 0u);

  TapOn(*pause->resumeButton);
  EXPECT_FALSE(pause->gameObject().activeSelf());
  EXPECT_TRUE(gpm->_timerIsActive);
  Frames(60);
  EXPECT_NEAR(gpm->_time, left - 1.0f, 0.1f);  // on from the time left
}

// Pieces and bits are made before the clock starts, as many as can be in the air at once:
// a busy challenge, cut whenever a weapon waits, never makes another.
TEST_F(ChallengesTest, EveryPieceAndBitInPlayWasMadeBeforeTheClockStarted) {
  Start({{"LevelsData/TimeLevelData.json",
          TimeCatalogue({.bombs = 8, .seconds = 60, .pieces = 99, .speed = 3, .pauseMin = 1, .pauseMax = 2})},
         {"prefabs/time/TimeCurves.json", OneCurveAt(2.0f)}},
        ChallengeKind::time);
  gpm->immortality = true;  // bombs on the line take no lives
  auto all = [&]<typename T>(T*) {
    std::vector<T*> found = engine().template FindObjectsOfType<T>(true);
    return std::set<T*>(found.begin(), found.end());
  };
  const auto pieces = all((CurvedMovePieace*)nullptr);
  const auto bits = all((BeatenFoodPiece*)nullptr);
  const int most = gpm->MostPiecesInFlight();
  EXPECT_EQ(int(pieces.size()), most);
  EXPECT_GE(int(bits.size()), 3 * most);  // three kinds of bit for the one food
  int peak = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    if (WeaponWaiting())
      Tap();
    else
      Frames(1);
    ASSERT_FALSE(gpm->IsDecided());
    int flying = 0;
    for (auto& m : gpm->_curvedPiace) flying += m && m->gameObject().activeSelf() ? 1 : 0;
    peak = std::max(peak, flying);
  }
  EXPECT_GT(peak, 4);  // the four of the start, and more
  EXPECT_LE(peak, most);
  EXPECT_GT(gpm->_foodCount, 3);  // pieces were cut and their bits flew
  EXPECT_EQ(all((CurvedMovePieace*)nullptr), pieces);
  EXPECT_EQ(all((BeatenFoodPiece*)nullptr), bits);
}

TEST_F(ChallengesTest, TheBitsOfACutFlyingPieceWakeOnceWhereItWasCut) {
  Start({{"LevelsData/TimeLevelData.json", TimeCatalogue({.bombs = 0, .seconds = 40, .pieces = 30, .speed = 1.2f})},
         {"prefabs/time/TimeCurves.json", OneCurveAt(2.0f)}},
        ChallengeKind::time);
  const float x = Shooter::Instance()->transform().position().x;
  std::vector<Ref<GameObject>> firstBits;  // Refs: a bit destroyed meanwhile reads as gone
  // The second cut wakes the bits kept from the first: fresh, where that piece was cut.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<FoodPiece*> flying = Flying(false);
    ASSERT_FALSE(flying.empty());
    FoodPiece& piece = *flying.front();
    ASSERT_TRUE(RunUntil([&] { return piece.transform().position().x > x - 0.3f; }, 60 * 12));
    // Every piece of the group is cut by the one throw; the bits of all of them fly.
    int cutBefore = gpm->_foodCount;
    Tap();
    ASSERT_TRUE(RunUntil([&] { return !piece.gameObject().activeSelf(); }, 30));
    Vector3 cutAt = piece.transform().position();
    size_t cut = size_t(gpm->_foodCount - cutBefore);
    ASSERT_GE(cut, 1u);
    std::map<GameObject*, int> seen;
    for (auto& bit : gpm->beatenPieces) seen[bit.Get()] += 1;
    EXPECT_EQ(gpm->beatenPieces.size(), cut * 3);  // three bits for each cut piece, each once
    int reused = 0;
    for (auto& [bit, times] : seen) {
      EXPECT_EQ(times, 1);
      ASSERT_NE(bit, nullptr);
      EXPECT_LT(std::fabs(bit->transform().position().y - cutAt.y), 1.0f);  // where the piece was
      EXPECT_EQ(bit->transform().parent(), nullptr);
      EXPECT_FALSE(bit->GetComponent<BeatenFoodPiece>()->woveToCat);  // it hangs first
      if (round == 0) firstBits.emplace_back(bit);
      for (const Ref<GameObject>& kept : firstBits) reused += round == 1 && kept.Get() == bit ? 1 : 0;
    }
    if (round == 1) EXPECT_GT(reused, 0);
    ASSERT_TRUE(gpm->catAnimator);
    EXPECT_EQ(gpm->catAnimator->currentStateName(), "OpenMouth");
    // All of them reach the cat; the mouth closes on the last.
    ASSERT_TRUE(RunUntil([&] { return gpm->beatenPieces.empty(); }, 60 * 5));
  }
}

TEST_F(ChallengesTest, AFlyingPieceFliesAgainWholeWithItsNewPictureAndHitArea) {
  Json catalogue = Json::parse(TimeCatalogue({.bombs = 20, .seconds = 60, .pieces = 99, .speed = 6, .pauseMin = 1, .pauseMax = 1}));
  for (Json& item : catalogue["_timeChallangeItemDatas"])
    item["_foodPieceTemplates"].push_back({{"sprite", "art/food/cake_piece.svg"}, {"beatenFoodPieces", Json::array()}});
  Start({{"LevelsData/TimeLevelData.json", catalogue.dump()}, {"prefabs/time/TimeCurves.json", OneCurveAt(2.0f)}},
        ChallengeKind::time);
  gpm->immortality = true;  // bombs hit on the way take no lives
  // Throws whenever a weapon waits: pieces are cut and bombs go off on the line, the rest fly off.
  std::set<const CurvedMovePieace*> cut, parked, wereBombs;
  std::map<bool, int> respawns;  // by bomb or not
  int respawnsAfterACut = 0, bombsBackAsPieces = 0;
  for (int frame = 0; frame < 60 * 50 && (respawns[true] == 0 || respawnsAfterACut == 0 || bombsBackAsPieces == 0);
       ++frame) {
    if (WeaponWaiting())
      Tap();
    else
      Frames(1);
    ASSERT_FALSE(gpm->IsDecided());
    CurvedMovePieace* mover = nullptr;
    for (auto* list : {&gpm->_curvedPiace, &gpm->_parkedPiace}) {
      for (auto& m : *list) {
        if (!m) continue;
        if (!m->gameObject().activeSelf()) {
          if (parked.insert(m.Get()).second && m->foodPiece->recreateAsBomb) wereBombs.insert(m.Get());
        } else if (!m->foodPiece->gameObject().activeSelf()) {
          cut.insert(m.Get());
        } else if (parked.erase(m.Get())) {
          mover = m.Get();
        }
      }
    }
    if (!mover) continue;
    SCOPED_TRACE(frame);
    FoodPiece& piece = *mover->foodPiece;
    respawns[piece.recreateAsBomb] += 1;
    respawnsAfterACut += cut.erase(mover) ? 1 : 0;
    bombsBackAsPieces += wereBombs.erase(mover) && !piece.recreateAsBomb ? 1 : 0;
    const std::string& picture = piece.GetComponent<SpriteRenderer>()->sprite();
    EXPECT_TRUE(piece.gameObject().activeSelf());
    EXPECT_FALSE(piece._allow);
    EXPECT_NEAR(mover->progressIndex, 0.01f, 0.05f);
    if (piece.recreateAsBomb) {
      EXPECT_TRUE(piece.gameObject().CompareTag("Bomb"));
      EXPECT_EQ(piece.gameObject().layer(), FoodPiece::kBombLayer);
      EXPECT_EQ(picture, gpm->bombSprite.path);
    } else {
      EXPECT_TRUE(piece.gameObject().CompareTag("FoodPiece"));
      EXPECT_EQ(piece.gameObject().layer(), FoodPiece::kPieceLayer);
      EXPECT_TRUE(picture == "art/food/pizza_piece.svg" || picture == "art/food/cake_piece.svg") << picture;
    }
    EXPECT_EQ(piece.GetComponent<SpriteRenderer>()->color, Color(1, 1, 1, 1));  // a blown-up bomb was cleared
    // Only the area of the picture shown is on, and it is the one a fresh fit gives.
    GameObject* fresh = GameObject::Create("Fresh");
    fresh->AddComponent<SpriteRenderer>()->SetSprite(picture);
    PolygonCollider2D* expected = FitHitArea(*fresh);
    ASSERT_NE(expected, nullptr);
    int on = 0;
    for (PolygonCollider2D* c : piece.GetComponents<PolygonCollider2D>()) on += c->enabled() ? 1 : 0;
    EXPECT_EQ(on, 1);
    ASSERT_TRUE(piece.col);
    EXPECT_TRUE(piece.col->enabled());
    ASSERT_EQ(piece.col->pathCount(), expected->pathCount());
    EXPECT_EQ(piece.col->GetPath(0), expected->GetPath(0));
    Destroy(fresh);
  }
  EXPECT_GT(respawns[true], 0);
  EXPECT_GT(respawns[false], 1);
  EXPECT_GT(respawnsAfterACut, 0);
  EXPECT_GT(bombsBackAsPieces, 0);
}

}  // namespace
