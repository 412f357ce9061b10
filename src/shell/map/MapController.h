#pragma once
// The level map: which levels are unlocked (it provides the game manager's
// UnlockLists), showing and hiding the map, starting a level from it, the
// one-time repairs of unlock lists from older map versions, scrolling items to
// the middle and the video for gold.
#include <functional>
#include <vector>

#include "foundation/SingleInstance.h"
#include "gameplay/level/UnlockLists.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/player/UnlockedLevelsStore.h"

class MapCat;

class MapController : public SingleInstance<MapController>, public UnlockLists {
 public:
  static MapController* Instance() { return Find(); }

  static constexpr int kGoldForVideo = 10;

  engine::Ref<engine::GameObject> mapPanel;
  engine::Ref<MapCat> mapCat;
  // Each button's lock check, and the unlock animations queued for the next showing.
  std::vector<std::function<void()>> onShowingMap;
  std::vector<std::function<void()>> playUnlockAnimation;
  int lastOpenedLevel = 1;
  std::vector<int> levelsForUnlocking;
  engine::Ref<engine::ui::ScrollRect> chatScrollRect;
  engine::Ref<engine::ui::RectTransform> _chatScrollRectTransform, _chatScrollRectMaskTransform;
  // The reward of the video being shown; one video pays one reward.
  std::function<void()> onAdsShowingComplete;

  void Awake() override;

  void ShowMap();
  void HideMap();
  void StartLevel(int level);
  void BackToHomeScreen();
  void GetGoldByVideo();
  void AdvertismentResult(bool success);

  // UnlockLists
  void LoadUnlockedLevelsData() override;
  std::vector<int>& unlockedLevels() override { return _unlocked.unlockedLevels; }
  void SetLevelsForUnlocking(const std::vector<int>& levels) override { levelsForUnlocking = levels; }
  void SaveUnlockedLevelsData() override;
  bool IsUnlocked(int level) const { return UnlockedLevelsStore::Contains(_unlocked, level); }
  bool IsForUnlocking(int level) const;

  // The horizontal scroll position that brings `item`'s centre to the middle of the mask; -1 for no item.
  float GetItemPositionForScrollRest(const engine::ui::RectTransform* item) const;
  void SetScrollPosition(float value);
  void ScrollTo(const engine::ui::RectTransform* item);

  static void Describe(engine::Fields<MapController>& f) {
    f.Field("mapPanel", &MapController::mapPanel);
  }

 private:
  UnlockedLevels _unlocked;
};
