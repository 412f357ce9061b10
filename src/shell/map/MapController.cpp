/*
 * Holds the unlocked levels and runs the map's showing. ShowMap reloads the list, runs the
 * buttons' lock checks, which may queue unlock animations, and then plays those. Starting a level
 * and going home both end in HideMap, which saves the list. The scroll methods turn an item's
 * place on the content into a position from 0 to 1. The gold video leaves its reward in a field,
 * which AdvertismentResult empties whatever the outcome.
 */
#include "shell/map/MapController.h"

#include <algorithm>

#include "foundation/NotYetInGame.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/AdManager.h"
#include "shell/map/MapCat.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/scenes/ShellEvents.h"

using namespace engine;
using namespace engine::ui;

void MapController::Awake() {
  Provided<UnlockLists>::Provide(*this, this);
  _unlocked = UnlockedLevelsStore::Load();
}

void MapController::ShowMap() {
  lastOpenedLevel = 1;
  if (mapPanel) mapPanel->SetActive(true);
  // The map covers the screen: the screens it was opened from make way.
  LevelEvents::Of().hideHome.Raise();
  // The level's own tap surface would take the map's taps.
  if (GamePlayManager* gpm = GamePlayManager::Instance(); gpm && gpm->shootPanel) gpm->shootPanel->SetActive(false);
  if (MapCat* cat = mapCat.Get()) ScrollTo(cat->rt.Get());
  if (CacheManager* cache = CacheManager::Instance()) cache->ClearBeatenPiesesCache();
  // Must come before the checks, which read the reloaded list through IsUnlocked.
  LoadUnlockedLevelsData();
  // Runs over a copy, so a check that registers another callback cannot invalidate the loop.
  for (auto& check : std::vector(onShowingMap)) check();
  // Cleared only after the checks have read it; left filled, it would queue the same animations at
  // the next showing.
  levelsForUnlocking.clear();
  if (!playUnlockAnimation.empty()) {
    // Taken out before playing, so an animation queued meanwhile waits for the next showing and
    // does not disturb this loop.
    auto queued = std::move(playUnlockAnimation);
    playUnlockAnimation.clear();
    for (auto& play : queued) play();
  }
}

void MapController::HideMap() {
  SaveUnlockedLevelsData();
  gameObject().SetActive(false);
}

void MapController::StartLevel(int level) {
  if (GameManager* gm = GameManager::Instance()) gm->StartLevel(level);
  HideMap();
}

void MapController::BackToHomeScreen() {
  LevelEvents::Of().showHome.Raise();
  HideMap();
}

void MapController::LoadUnlockedLevelsData() {
  _unlocked = UnlockedLevelsStore::Load();
  std::vector<int>& levels = _unlocked.unlockedLevels;
  auto has = [&levels](int n) { return std::find(levels.begin(), levels.end(), n) != levels.end(); };
  // Players of older maps could pass level 6 or 9 without the next one opening.
  if (StoredSettings::GetInt(keys::kSecondVersion) == 0 && has(6) && !has(7)) {
    levels.push_back(7);
    SaveUnlockedLevelsData();
  }
  if (StoredSettings::GetInt(keys::kThirdVersion) == 0 && has(9) && !has(10)) {
    levels.push_back(10);
    SaveUnlockedLevelsData();
  }
  // Set whether or not a repair was needed, so each repair gets one chance: a list with 6 but no 7
  // gains 7 on the first load and is left alone later.
  StoredSettings::SetInt(keys::kSecondVersion, 1);
  StoredSettings::SetInt(keys::kThirdVersion, 1);
  StoredSettings::Save();
}

void MapController::SaveUnlockedLevelsData() { UnlockedLevelsStore::Save(_unlocked); }

bool MapController::IsForUnlocking(int level) const {
  return std::find(levelsForUnlocking.begin(), levelsForUnlocking.end(), level) != levelsForUnlocking.end();
}

void MapController::GetGoldByVideo() {
  if (!Device::isNetworkReachable()) {
    ShellEvents::Of().showNoInternetConnection.Raise();
    return;
  }
  AdManager* ads = AdManager::Find();
  // Tested before the reward is set, so a second request during a video cannot replace its reward.
  if (!ads || !ads->IsRewardedReady() || ads->showing()) return;
  // One video pays one reward: a request replaces the reward a failed video left behind.
  onAdsShowingComplete = [] {
    TBM::Player& p = TBM::Player::Instance();
    p.gold += kGoldForVideo;
    StoredSettings::SetInt(keys::kGold, p.gold);
  };
  // The video may end after the map is gone, so the callback tests a Ref and then does nothing.
  Ref<MapController> self(this);
  ads->ShowRewardedAd(0, [self](bool success) {
    if (MapController* m = self.Get()) m->AdvertismentResult(success);
  });
}

void MapController::AdvertismentResult(bool success) {
  // Emptied before it runs, so a second result pays nothing; a failed video drops its reward too.
  std::function<void()> reward = std::move(onAdsShowingComplete);
  onAdsShowingComplete = nullptr;
  if (success && reward) reward();
}

namespace {
// An element's centre in the viewport's space (canvas units from the viewport's centre),
// for elements laid out on the scroll view's content.
Vector2 CentreInViewport(const RectTransform& item, const ScrollRect& scroll) {
  Vector2 at{0, 0};
  const Transform* node = &item.transform();
  const Transform* viewport = &scroll.transform();
  // Climbs from the item to the viewport, adding at each level the offset between the parent's
  // centre and the child's. A node or parent without a rectangle ends the climb with the sum so
  // far.
  while (node && node != viewport) {
    const RectTransform* rt = node->gameObject().GetComponent<RectTransform>();
    const Transform* parent = node->parent();
    const RectTransform* prt = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!rt || !prt) break;
    Vector2 size = rt->size(), psize = prt->size();
    // The anchor point in the parent's space (from the parent's centre), then the pivot offset.
    Vector2 anchor = (rt->anchorMin + rt->anchorMax) * 0.5f;
    // The parent's pivot cancels out, leaving (anchor - 0.5) * size. In a parent 3000 wide, anchor
    // 0 gives -1500; a child 100 wide with pivot 0 at 400 then has its centre at -1500 + 400 + 50
    // = -1050.
    Vector2 anchorAt = (anchor - prt->pivot) * psize + (prt->pivot - Vector2{0.5f, 0.5f}) * psize;
    at += anchorAt + rt->anchoredPosition + (Vector2{0.5f, 0.5f} - rt->pivot) * size;
    node = parent;
  }
  return at;
}
}  // namespace

float MapController::GetItemPositionForScrollRest(const RectTransform* item) const {
  const ScrollRect* scroll = chatScrollRect.Get();
  // Outside the 0 to 1 range, so ScrollTo can tell it from a real position.
  if (!item || !scroll) return -1;
  float itemX = CentreInViewport(*item, *scroll).x;
  const RectTransform* mask = _chatScrollRectMaskTransform.Get();
  float maskX = mask && &mask->transform() != &scroll->transform() ? CentreInViewport(*mask, *scroll).x : 0.0f;
  float dx = maskX - itemX;
  float travel = scroll->contentWidth() - scroll->viewportWidth();
  // An item right of the middle raises the position: at 200 with the mask at 0, travel 2000 and
  // scroll 0.5, the offset is -0.1 and the result 0.6. Content no wider than the viewport keeps
  // its position, and the clamp leaves items near the ends off the middle.
  float offset = scroll->horizontal && travel > 0 ? dx / travel : 0.0f;
  return std::clamp(scroll->horizontalNormalizedPosition() - offset, 0.0f, 1.0f);
}

void MapController::SetScrollPosition(float value) {
  if (ScrollRect* scroll = chatScrollRect.Get()) scroll->SetHorizontalNormalizedPosition(value);
}

void MapController::ScrollTo(const RectTransform* item) {
  float at = GetItemPositionForScrollRest(item);
  if (at < 0) return;
  // Movement left from a drag would carry the map away from the position set next.
  if (ScrollRect* scroll = chatScrollRect.Get()) scroll->StopMovement();
  SetScrollPosition(at);
}
