// The level controller's bookkeeping of a time challenge: cut pieces and the
// challenge texts. (Its start, clock and spawner come with the time challenges.)
#include "gameplay/level/GamePlayManager.h"

using namespace engine;

void GamePlayManager::FoodCut() {
  if (!IsTimeGame()) return;
  _foodCount += 1;
}

int GamePlayManager::GetCurrentLevelTimeData() const {
  return _timeLevelData ? _timeLevelData->GetCurrent()._levelId : 0;
}

std::string GamePlayManager::GetLevelTimeText() const {
  return GetLevelText() + " " + std::to_string(GetCurrentLevelTimeData() + 1);
}

std::string GamePlayManager::GetTextCurrentLevel() const {
  return Format("{1} {0}", TimeLevelData::GetLastChallangeItem() + 1, GetLevelText());
}
