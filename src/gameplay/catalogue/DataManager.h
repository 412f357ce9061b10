#pragma once
// Holds the simple levels, read once from the catalogue "LevelsData/LevelsData".
#include <memory>
#include <vector>

#include "gameplay/catalogue/LevelData.h"
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"

class DataManager : public SingleInstance<DataManager> {
 public:
  // The data manager; made on a new surviving object "GameSettingsManager" when there is none.
  static DataManager& Instance();
  // The simple levels, loaded at the first read; empty (logged) when the catalogue is missing.
  const std::vector<::LevelData>& LevelData();

  static constexpr const char* kCatalogue = "LevelsData/LevelsData";

 private:
  std::shared_ptr<const LevelDataStorage> _levelData;
  bool loaded_ = false;
};
