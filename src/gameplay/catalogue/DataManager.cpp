#include "gameplay/catalogue/DataManager.h"

#include "platform/data/Resources.h"

DataManager& DataManager::Instance() {
  if (DataManager* d = instance_.Get()) return *d;
  engine::GameObject* holder = engine::GameObject::Create("GameSettingsManager");
  engine::DontDestroyOnLoad(*holder);
  DataManager* made = holder->AddComponent<DataManager>();
  instance_ = made;  // also when the holder is made inactive by a caller later
  return *made;
}

void DataManager::Awake() { instance_ = this; }

void DataManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

const std::vector<::LevelData>& DataManager::LevelData() {
  static const std::vector<::LevelData> none;
  if (!loaded_) {
    loaded_ = true;
    _levelData = engine::Resources::Load<LevelDataStorage>(kCatalogue);
    if (!_levelData) engine::Log::Error("LevelsData == null");
  }
  return _levelData ? _levelData->_levelData : none;
}
