/*
 * Mends level data in place so that play can rely on its ranges. Each Check compares fields with
 * their limits, reports a bad value through the read context and then puts a usable one in its
 * stead. The map's split into regions is also decided here, because a level's costume is checked
 * against it.
 */
#include "gameplay/catalogue/LevelData.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/data/Prefab.h"
#include "platform/data/ReadContext.h"

std::string StageData::FoodTemplateName() const { return foodTemplate ? foodTemplate->rootName() : std::string(); }

namespace {
// A speed factor that can be played: out-of-range values are warned about and mended.
void CheckSpeed(float& speed, const char* field, engine::ReadContext& c) {
  if (std::isfinite(speed) && speed >= kMinSpeedScale && speed <= kMaxSpeedScale) return;
  // Only a finite speed above the maximum is cut to it: 25 becomes 10, while 0.01, a negative
  // number, infinity and NaN all become 1.
  float mended = std::isfinite(speed) && speed > kMaxSpeedScale ? kMaxSpeedScale : 1.0f;
  c.Warn(field, engine::Format("the food must turn at a speed factor from {0} to {1}, not {2}; {3} is used",
                               kMinSpeedScale, kMaxSpeedScale, speed, mended));
  speed = mended;
}

const char* NameOf(Countries country) {
  // The table is static because the returned pointer leads into its strings.
  static const auto names = engine::EnumNames<Countries>::Get();
  for (auto& [name, value] : names)
    if (value == country) return name.c_str();
  return "?";
}

}  // namespace

void StageData::Check(StageData& stage, engine::ReadContext& c) {
  if (stage._bombsOnStage < 0) {
    c.Warn("_bombsOnStage", engine::Format("a stage cannot hide {0} bombs; it hides none", stage._bombsOnStage));
    stage._bombsOnStage = 0;
  }
  CheckSpeed(stage._speedScale, "_speedScale", c);
}

// Upper bounds are inclusive: 14 is still USA, 15 is Japan, 37 France and 51 Italian. A negative
// index counts as USA.
Countries CountryOfWayPoint(int i) {
  if (i <= 14) return Countries::USA;
  if (i <= 36) return Countries::Japan;
  if (i <= 50) return Countries::France;
  return Countries::Italian;
}

// The order matters: the waypoint before the boss is mended first, since the one after it and the
// country are both judged by it. With -2 and -1 both waypoints become 0 and the country becomes
// USA.
void LevelData::Check(LevelData& level, engine::ReadContext& c) {
  CheckSpeed(level._bossSpeedScale, "_bossSpeedScale", c);
  if (level.wayPointBeforeBoss < 0) {
    c.Warn("wayPointBeforeBoss", engine::Format("a waypoint index counts from 0, not {0}; 0 is used", level.wayPointBeforeBoss));
    level.wayPointBeforeBoss = 0;
  }
  if (level.wayPointAfterBoss < level.wayPointBeforeBoss) {
    c.Warn("wayPointAfterBoss", engine::Format("the cat stands after the level at or past waypoint {0}, not {1}; {0} is used",
                                               level.wayPointBeforeBoss, level.wayPointAfterBoss));
    level.wayPointAfterBoss = level.wayPointBeforeBoss;
  }
  // The map's cat changes its costume by waypoint: the level cat must wear the same one.
  Countries region = CountryOfWayPoint(level.wayPointBeforeBoss);
  if (level.country != region) {
    c.Warn("country", engine::Format("waypoint {0} lies in the region {1}, not {2}; the cat wears {1}",
                                     level.wayPointBeforeBoss, NameOf(region), NameOf(level.country)));
    level.country = region;
  }
}

void LevelDataStorage::Check(LevelDataStorage& storage, engine::ReadContext& c) {
  int count = int(storage._levelData.size());
  for (size_t i = 0; i < storage._levelData.size(); ++i) {
    std::vector<int>& unlocks = storage._levelData[i]._unlockingLevelsOnComplete;
    engine::ReadContext::Scope levels(c, "_levelData");
    engine::ReadContext::Scope level(c, i);
    // Bad entries are reported before they are erased, so the position in each warning is the one
    // in the catalogue. With 3 levels, the list 0, 2, 4 gives warnings for positions 0 and 2 and
    // keeps only level 2.
    for (size_t k = 0; k < unlocks.size(); ++k) {
      if (unlocks[k] >= 1 && unlocks[k] <= count) continue;
      engine::ReadContext::Scope list(c, "_unlockingLevelsOnComplete");
      c.Warn(std::to_string(k), engine::Format("level {0} does not exist (levels 1 to {1}); it is left out", unlocks[k], count));
    }
    std::erase_if(unlocks, [count](int n) { return n < 1 || n > count; });
  }
}
