// Level catalogues a designer got wrong: each mistake is named with its file,
// JSON path and reason, and the level plays as far as it still can.
#include <cmath>
#include <fstream>

#include "fixtures/GameFixture.h"
#include "gameplay/catalogue/LevelData.h"
#include "gameplay/food/Food.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "platform/data/Resources.h"
#include "platform/render/RenderSystem.h"

using namespace engine;
using testing_support::AssetsWith;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// The real catalogue with one value of its first level changed.
std::string CatalogueWith(const std::string& pointer, const Json& value) {
  // Each case starts from the catalogue the game ships, so the one edited value is the only
  // difference the loader can complain about.
  std::ifstream in(Application::DefaultAssetsPath() + "/LevelsData/LevelsData.json");
  Json doc = Json::parse(in);
  // In the pointer a number picks an array element and a name picks an object member, so
  // "/_levelData/0/country" is the first level's country. Writing through a pointer creates a
  // member that is absent instead of failing, so a misspelt path would add a stray key and leave
  // the real value as it was.
  doc[Json::json_pointer(pointer)] = value;
  return doc.dump();
}

class CatalogueChecksTest : public GameTest {};

TEST_F(CatalogueChecksTest, MistakesAreNamedAndMendedSoTheLevelStillPlays) {
  const std::string file = "LevelsData/LevelsData.json at ";
  struct Case {
    std::string pointer;
    Json value;
    // The message after the file name, beginning with the JSON path. Some cases stop early, as
    // where the food's own piece count would follow "has ".
    std::string line;
  } cases[] = {
      {"/_levelData/0/_stageData/0/_speedScale", 1e38,
       "/_levelData/0/_stageData/0/_speedScale: the food must turn at a speed factor from 0.05 to 10, not 1e+38; 10 is used"},
      {"/_levelData/0/_stageData/1/_speedScale", -2,
       "/_levelData/0/_stageData/1/_speedScale: the food must turn at a speed factor from 0.05 to 10, not -2; 1 is used"},
      {"/_levelData/0/_stageData/1/_speedScale", 0,
       "/_levelData/0/_stageData/1/_speedScale: the food must turn at a speed factor from 0.05 to 10, not 0; 1 is used"},
      {"/_levelData/0/_bossSpeedScale", 0.0001, "/_levelData/0/_bossSpeedScale: the food must turn"},
      {"/_levelData/0/_stageData/0/_bombsOnStage", -3,
       "/_levelData/0/_stageData/0/_bombsOnStage: a stage cannot hide -3 bombs; it hides none"},
      {"/_levelData/0/_stageData/0/_bombsOnStage", 1000000000,
       "/_levelData/0/_stageData/0/_bombsOnStage: 1000000000 bombs, but the food 'Ring6Center' has "},
      {"/_levelData/0/_unlockingLevelsOnComplete", Json::array({2, 400, 0}),
       "/_levelData/0/_unlockingLevelsOnComplete/1: level 400 does not exist (levels 1 to 48); it is left out"},
      {"/_levelData/0/country", "Japan",
       "/_levelData/0/country: waypoint 0 lies in the region USA, not Japan; the cat wears USA"},
      {"/_levelData/0/wayPointBeforeBoss", -4,
       "/_levelData/0/wayPointBeforeBoss: a waypoint index counts from 0, not -4; 0 is used"},
      {"/_levelData/0/wayPointAfterBoss", -1,
       "/_levelData/0/wayPointAfterBoss: the cat stands after the level at or past waypoint 0, not -1; 0 is used"},
  };
  // Numbers the asset sets, "catalogue-0", "catalogue-1" and so on, so that each case has one of
  // its own.
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    RestartWithAssets(AssetsWith("catalogue-" + std::to_string(run++),
                                 {{"LevelsData/LevelsData.json", CatalogueWith(c.pointer, c.value)}}));
    // Capturing starts before the main scene loads and is checked before the level is entered: a
    // mistake has to be named at load, not when somebody plays the level.
    LogCapture log;
    LoadMain();
    EXPECT_TRUE(log.Has(file + c.line)) << (log.lines().empty() ? "" : log.lines().back().text);
    // What the level can still do, it does: it starts and its food turns.
    ASSERT_TRUE(EnterLevel(1));
    // The ASSERT checks in this loop leave the whole test, so after one fails the remaining cases
    // don't run.
    GamePlayManager* gpm = GamePlayManager::Instance();
    ASSERT_NE(gpm->food.Get(), nullptr);
    Food& food = *gpm->food->GetComponent<Food>();
    EXPECT_GT(food.pieceCount, 0);  // a piece is left to cut: the stage can end
    EXPECT_TRUE(std::isfinite(gpm->levelSpeedScale));
    // Infinity would pass this comparison alone, hence the finite check beside it.
    EXPECT_GT(gpm->levelSpeedScale, 0);
    // Index 0 is level 1, the one edited and entered above.
    const LevelData& first = GameManager::Instance()->levels[0];
    // For {2, 400, 0} the expected message names only 400, but the 0 must be gone from the list as
    // well.
    for (int n : first._unlockingLevelsOnComplete) EXPECT_TRUE(n >= 1 && n <= 48) << n;
    EXPECT_EQ(first.country, CountryOfWayPoint(first.wayPointBeforeBoss));  // the map's cat and the level's agree
    // With -1 authored, 0 is used; that equals the waypoint before the boss, so equality has to
    // pass.
    EXPECT_GE(first.wayPointAfterBoss, first.wayPointBeforeBoss);
  }
}

TEST_F(CatalogueChecksTest, AMissingPictureOrSoundIsNamedOnceAndTheLevelPlaysWithStandIns) {
  RestartWithAssets(AssetsWith("no-picture", {{"art/food/pizza_piece.svg", ""}, {"sounds/bomb.wav", ""}}));
  LogCapture log;
  LoadMain();
  ASSERT_TRUE(EnterLevel(1));
  Frames(30);
  GamePlayManager* gpm = GamePlayManager::Instance();
  ASSERT_NE(gpm->food.Get(), nullptr);
  EXPECT_GT(gpm->food->GetComponent<Food>()->pieceCount, 0);
  // Counted after level entry and 30 frames, so a report repeated on later use would show here as
  // more than one.
  EXPECT_EQ(log.Count("missing asset 'art/food/pizza_piece.svg'"), 1);
  RenderSystem::Of(engine()).SetHeadlessDrawing(true);  // the pieces are drawn: as the stand-in
  Frames(3);
  EXPECT_EQ(log.Count("Cannot load the picture 'art/food/pizza_piece.svg'"), 1);
}

}  // namespace
