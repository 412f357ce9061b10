#include "shell/player/UnlockedLevelsStore.h"

#include <algorithm>

#include "platform/data/Resources.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

UnlockedLevels UnlockedLevelsStore::Load() {
  UnlockedLevels levels;
  if (!engine::StoredSettings::HasKey(keys::kUnlockedLevels)) {
    levels.unlockedLevels = {1};
    return levels;
  }
  std::string text = engine::StoredSettings::GetString(keys::kUnlockedLevels);
  if (!engine::JsonUtility::FromJson(text, levels, "stored UnlockedLevels")) {
    engine::Log::Error("Stored UnlockedLevels is damaged; only level 1 counts as unlocked");
    levels.unlockedLevels = {1};
  }
  return levels;
}

void UnlockedLevelsStore::Save(const UnlockedLevels& levels) {
  engine::StoredSettings::SetString(keys::kUnlockedLevels, engine::JsonUtility::ToJson(levels));
}

bool UnlockedLevelsStore::Contains(const UnlockedLevels& levels, int level) {
  return std::find(levels.unlockedLevels.begin(), levels.unlockedLevels.end(), level) != levels.unlockedLevels.end();
}
