#pragma once
// The simple levels of the map and their stages, as the level catalogue holds them.
#include <string>
#include <vector>

#include "gameplay/catalogue/Countries.h"
#include "gameplay/catalogue/Direction.h"
#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

struct StageData {
  std::string name;
  int _bombsOnStage = 0;
  float _speedScale = 1.0f;
  engine::PrefabRef foodTemplate;  // only its name is used: the key of the food shape cache
  Direction _rotatingDirection = Direction::Left;

  int BombOnStage() const { return _bombsOnStage; }
  float Speed() const { return _speedScale; }
  const engine::PrefabRef& FoodTemplate() const { return foodTemplate; }
  // The shape's name in the cache.
  std::string FoodTemplateName() const;
  Direction RotatingDirection() const { return _rotatingDirection; }

  static void Describe(engine::Fields<StageData>& f) {
    f.Field("name", &StageData::name)
        .Field("_bombsOnStage", &StageData::_bombsOnStage)
        .Field("_speedScale", &StageData::_speedScale)
        .Required("foodTemplate", &StageData::foodTemplate)
        .Field("_rotatingDirection", &StageData::_rotatingDirection);
  }
  // Bombs and speed a stage can be played with.
  static void Check(StageData& stage, engine::ReadContext& c);
};

// The turning speed factors a level may use; outside them the food stands or spins too fast to play.
constexpr float kMinSpeedScale = 0.05f;
constexpr float kMaxSpeedScale = 10.0f;

struct LevelData {
  engine::PrefabRef bossTemplate;
  Direction _rotatingDirection = Direction::Left;
  float _bossSpeedScale = 1.0f;
  FoodPieceTemplate _foodPieceTemplate;
  std::vector<int> _unlockingLevelsOnComplete;
  std::vector<StageData> _stageData;
  // Where the level lies on the map: its region's costume and the waypoints of the
  // cat's path where the cat stops to enter it and stands after it.
  Countries country = Countries::USA;  // the region of waypoint 0
  int wayPointBeforeBoss = 0;
  int wayPointAfterBoss = 0;

  const engine::PrefabRef& BossTemplate() const { return bossTemplate; }
  Direction BossRotatingDirection() const { return _rotatingDirection; }
  float BossSpeedScale() const { return _bossSpeedScale; }
  const FoodPieceTemplate& foodPieceTemplate() const { return _foodPieceTemplate; }
  const std::vector<int>& UnlockingLevelsOnComplete() const { return _unlockingLevelsOnComplete; }
  const std::vector<StageData>& stageData() const { return _stageData; }

  static void Describe(engine::Fields<LevelData>& f) {
    f.Required("bossTemplate", &LevelData::bossTemplate)
        .Field("_rotatingDirection", &LevelData::_rotatingDirection)
        .Field("_bossSpeedScale", &LevelData::_bossSpeedScale)
        .Required("_foodPieceTemplate", &LevelData::_foodPieceTemplate)
        .Field("_unlockingLevelsOnComplete", &LevelData::_unlockingLevelsOnComplete)
        .Required("_stageData", &LevelData::_stageData)
        .Field("country", &LevelData::country)
        .Field("wayPointBeforeBoss", &LevelData::wayPointBeforeBoss)
        .Field("wayPointAfterBoss", &LevelData::wayPointAfterBoss);
  }
  // Speeds that can be played; a place on the map whose region wears the level's costume.
  static void Check(LevelData& level, engine::ReadContext& c);
};

// The catalogue asset "LevelsData/LevelsData": level n is element n - 1.
struct LevelDataStorage {
  std::vector<LevelData> _levelData;
  static void Describe(engine::Fields<LevelDataStorage>& f) {
    f.Required("_levelData", &LevelDataStorage::_levelData);
  }
  // Unlock lists name levels of this catalogue only.
  static void Check(LevelDataStorage& storage, engine::ReadContext& c);
};
