/*
 * Keeps the player's place in the time and boss challenge lists as one stored index per list.
 * Reading the current challenge and moving on both go through a pair of shared templates that take
 * a list and its settings key, so the catalogue objects hold no progress themselves and the
 * advancing methods can be const. Both setters and a successful advance save the settings at once.
 */
#include "gameplay/catalogue/Challenges.h"

#include <stdexcept>

#include "platform/core/Random.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

using engine::StoredSettings;

namespace {
template <typename Item>
const Item& Current(const std::vector<Item>& items, const char* key) {
  int index = StoredSettings::GetInt(key, 0);
  if (index < 0 || index >= int(items.size())) throw std::out_of_range("index out of range");
  return items[size_t(index)];
}

// Stops at the last item: with 5 items a stored 3 becomes 4, and a stored 4 stays with nothing
// written.
template <typename Item>
void Pass(const std::vector<Item>& items, const char* key) {
  int index = StoredSettings::GetInt(key, 0);
  if (index + 1 < int(items.size())) {
    StoredSettings::SetInt(key, index + 1);
    StoredSettings::Save();
  }
}
}  // namespace

const ::FoodPieceTemplate* TimeChallangeItemData::FoodPieceTemplate() const {
  if (_foodPieceTemplates.empty()) return nullptr;
  // The pointer leads into this item's own list, so it holds only while that list is unchanged.
  return &_foodPieceTemplates[size_t(engine::Random::Range(0, int(_foodPieceTemplates.size())))];
}

const TimeChallangeItemData& TimeLevelData::GetCurrent() const { return Current(_timeChallangeItemDatas, keys::kTimeChallange); }
void TimeLevelData::PassLevel() const { Pass(_timeChallangeItemDatas, keys::kTimeChallange); }
int TimeLevelData::GetLastChallangeItem() { return StoredSettings::GetInt(keys::kTimeChallange, 0); }
// The index is stored unchecked; one outside the list makes GetCurrent throw.
void TimeLevelData::SetLastChallangeItem(int index) {
  StoredSettings::SetInt(keys::kTimeChallange, index);
  StoredSettings::Save();
}

const TimeChallangeItemData& TimeLevelData::GetNetworkChallangeItemData() const {
  if (_timeChallangeNetworkItemDatas.empty()) throw std::out_of_range("index out of range");
  return _timeChallangeNetworkItemDatas[size_t(engine::Random::Range(0, int(_timeChallangeNetworkItemDatas.size())))];
}

const BossChallangeItemData& BossChallange::GetCurrent() const { return Current(_bossChallangeItemData, keys::kBossChallange); }
void BossChallange::PassLevel() const { Pass(_bossChallangeItemData, keys::kBossChallange); }
int BossChallange::GetLastChallangeItem() { return StoredSettings::GetInt(keys::kBossChallange, 0); }
void BossChallange::SetLastChallangeItem(int index) {
  StoredSettings::SetInt(keys::kBossChallange, index);
  StoredSettings::Save();
}
