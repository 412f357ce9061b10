#pragma once
// The time and boss challenge catalogues; each keeps the player's place in its
// sequence in the stored settings.
#include <string>
#include <vector>

#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

struct TimeChallangeItemData {
  int _levelId = 0;
  int _bomdCount = 6;
  float _timeMax = 45;
  int _foodMax = 20;
  float _speedMin = 1;
  float _speedMax = 4;
  int _timeBeetwenSpawnMin = 1;
  int _timeBeetwenSpawnMax = 4;
  std::vector<::FoodPieceTemplate> _foodPieceTemplates;

  int LevelId() const { return _levelId; }
  int BomdCount() const { return _bomdCount; }
  float TimeMax() const { return _timeMax; }
  int FoodMax() const { return _foodMax; }
  float SpeedMin() const { return _speedMin; }
  float SpeedMax() const { return _speedMax; }
  int TimeBeetwenSpawnMin() const { return _timeBeetwenSpawnMin; }
  int TimeBeetwenSpawnMax() const { return _timeBeetwenSpawnMax; }
  // A kind drawn at random at every read; null when the item lists none.
  const ::FoodPieceTemplate* FoodPieceTemplate() const;

  static void Describe(engine::Fields<TimeChallangeItemData>& f) {
    f.Required("_levelId", &TimeChallangeItemData::_levelId)
        .Field("_bomdCount", &TimeChallangeItemData::_bomdCount)
        .Field("_timeMax", &TimeChallangeItemData::_timeMax)
        .Field("_foodMax", &TimeChallangeItemData::_foodMax)
        .Field("_speedMin", &TimeChallangeItemData::_speedMin)
        .Field("_speedMax", &TimeChallangeItemData::_speedMax)
        .Field("_timeBeetwenSpawnMin", &TimeChallangeItemData::_timeBeetwenSpawnMin)
        .Field("_timeBeetwenSpawnMax", &TimeChallangeItemData::_timeBeetwenSpawnMax)
        .Field("_foodPieceTemplates", &TimeChallangeItemData::_foodPieceTemplates);
  }
};

struct TimeLevelData {
  std::vector<TimeChallangeItemData> _timeChallangeItemDatas;
  std::vector<TimeChallangeItemData> _timeChallangeNetworkItemDatas;
  float _speedKoef = 1.3f;

  float SpeedKoef() const { return _speedKoef; }
  // The current challenge; throws "index out of range" past the last item.
  const TimeChallangeItemData& GetCurrent() const;
  // Moves on to the next challenge (flushed); after the last the last stays current.
  void PassLevel() const;
  static int GetLastChallangeItem();
  static void SetLastChallangeItem(int index);
  // A random element of the network pool; throws when the pool is empty.
  const TimeChallangeItemData& GetNetworkChallangeItemData() const;

  static void Describe(engine::Fields<TimeLevelData>& f) {
    f.Required("_timeChallangeItemDatas", &TimeLevelData::_timeChallangeItemDatas)
        .Field("_timeChallangeNetworkItemDatas", &TimeLevelData::_timeChallangeNetworkItemDatas)
        .Field("_speedKoef", &TimeLevelData::_speedKoef);
  }
};

struct BossChallangeItemData {
  int _levelId = 0;
  float _speed = 4;
  std::vector<engine::PrefabRef> bossTemplates;  // elements 0 and 1: one at each holder position

  int LevelId() const { return _levelId; }
  float Speed() const { return _speed; }
  const std::vector<engine::PrefabRef>& BossTemplates() const { return bossTemplates; }

  static void Describe(engine::Fields<BossChallangeItemData>& f) {
    f.Required("_levelId", &BossChallangeItemData::_levelId)
        .Field("_speed", &BossChallangeItemData::_speed)
        .Required("bossTemplates", &BossChallangeItemData::bossTemplates);
  }
};

struct BossChallange {
  std::vector<BossChallangeItemData> _bossChallangeItemData;

  const BossChallangeItemData& GetCurrent() const;
  void PassLevel() const;
  static int GetLastChallangeItem();
  static void SetLastChallangeItem(int index);

  static void Describe(engine::Fields<BossChallange>& f) {
    f.Required("_bossChallangeItemData", &BossChallange::_bossChallangeItemData);
  }
};

// A range of two floats (the bot settings use it).
struct TimeObject {
  float _min = 0;
  float _max = 0;
  float Min() const { return _min; }
  float Max() const { return _max; }
  static void Describe(engine::Fields<TimeObject>& f) {
    f.Field("_min", &TimeObject::_min).Field("_max", &TimeObject::_max);
  }
};
