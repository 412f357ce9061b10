/*
 * Loads the level catalogue at the first request and hands out its levels by reference.
 */
#include "gameplay/catalogue/DataManager.h"

#include "platform/data/Resources.h"

DataManager& DataManager::Instance() { return FindOrMake("GameSettingsManager", true); }

const std::vector<::LevelData>& DataManager::LevelData() {
  static const std::vector<::LevelData> none;
  if (!loaded_) {
    // Set before the load, so a failure is logged once and not retried.
    loaded_ = true;
    _levelData = engine::Resources::Load<LevelDataStorage>(kCatalogue);
    if (!_levelData) engine::Log::Error("LevelsData == null");
  }
  return _levelData ? _levelData->_levelData : none;
}
