/*
 * Ties a level button to the map. Attach registers a lock check that the map runs at each showing;
 * the check sets the chain and the taps at once, or queues the unlock sequence, which the map
 * plays after the checks. A press stores the active level and runs CameraMove, which scrolls to
 * the cat and then sends it walking; the cat starts the level on arrival.
 */
#include "shell/map/MapButton.h"

#include <cmath>

#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/level/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/storage/StoredSettings.h"
#include "services/sound/GameSounds.h"
#include "shell/map/MapCat.h"
#include "shell/map/MapController.h"
#include "shell/player/StoredKeys.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr float kScrollSpeed = 0.4f;  // normalised scroll positions per second
}

MapCat* MapButton::TheCat() const {
  MapController* map = _map.Get();
  return map ? map->mapCat.Get() : nullptr;
}

Button* MapButton::button() const { return gameObject().GetComponent<Button>(); }

void MapButton::Attach(MapController& map) {
  _map = &map;
  if (!buttonAnimator) buttonAnimator = gameObject().GetComponent<Animator>();
  if (!lockChain && transform().childCount() > 0) lockChain = &transform().GetChild(0)->gameObject();
  // The map keeps these callbacks, so they hold a Ref and test it; a raw this would dangle once
  // the button is gone.
  Ref<MapButton> self(this);
  map.onShowingMap.push_back([self] {
    if (MapButton* b = self.Get()) b->CheckLevelsLocking();
  });
  if (Button* b = button()) {
    b->onClick.AddListener([self] {
      if (MapButton* m = self.Get()) m->OnButtonPressed();
    });
  }
}

void MapButton::Start() {
  CheckForActiveLevel();
  scale = transform().localScale();
}

void MapButton::SetTakesTaps(bool takes) {
  if (Button* b = button()) b->SetInteractable(takes);
  if (lockChain) {
    if (Image* chain = lockChain->GetComponent<Image>()) chain->raycastTarget = takes;
  }
}

void MapButton::CheckLevelsLocking() {
  MapController* map = _map.Get();
  if (!map) return;
  // Tested before IsUnlocked: a level in both lists would otherwise lose its chain at once, with
  // no animation.
  if (map->IsForUnlocking(level)) {
    Ref<MapButton> self(this);
    map->playUnlockAnimation.push_back([self] {
      if (MapButton* b = self.Get()) b->PlayUnlockAnimation();
    });
    return;
  }
  if (map->IsUnlocked(level)) {
    if (lockChain) lockChain->SetActive(false);
    SetTakesTaps(true);
  } else {
    if (lockChain) lockChain->SetActive(true);
    SetTakesTaps(false);
  }
}

void MapButton::CheckForActiveLevel() {
  MapController* map = _map.Get();
  MapCat* cat = map ? map->mapCat.Get() : nullptr;
  if (!cat) return;
  if (StoredSettings::HasKey(keys::kActiveLevel)) {
    // A stored active level lets only its own button place the cat. Without one, each higher
    // unlocked level moves it on, whatever the start order: with 1 to 3 unlocked and started as 2,
    // 3, 1, it goes to 2, then 3, and stays.
    if (StoredSettings::GetInt(keys::kActiveLevel) == level) cat->SetPositionOnStart(wayPointBeforeBoss);
  } else if (map->IsUnlocked(level) && level > map->lastOpenedLevel) {
    map->lastOpenedLevel = level;
    cat->SetPositionOnStart(wayPointBeforeBoss + 1);
  }
}

void MapButton::OnButtonPressed() {
  if (Cat* cat = Cat::Instance()) cat->SetSkin(country);
  StoredSettings::SetInt(keys::kActiveLevel, level);
  StartRoutine(CameraMove());
  GameManager* gm = GameManager::Instance();
  // Levels count from 1 and the vector from 0, so level 1 reads levels[0].
  if (CacheManager* cache = CacheManager::Instance(); cache && gm && level >= 1 && level <= int(gm->levels.size()))
    cache->DownLoadBurderBeatenPieces(gm->levels[size_t(level - 1)]._foodPieceTemplate.beatenFoodPieces);
  if (buttonAnimator && buttonAnimator->IsInState("MapButtonPulsing")) {
    buttonAnimator->Play("Idle");
    transform().SetLocalScale(scale);
  }
}

void MapButton::PlayUnlockAnimation() { StartRoutine(UnlockSequence()); }

Routine MapButton::UnlockSequence() {
  co_await WaitForSeconds(1);
  if (lockChain) {
    if (Animator* chain = lockChain->GetComponent<Animator>()) chain->Play("LockChainAnimation");
  }
  Provided<GameSounds>::Get().PlayLockChainSound();
  // The false lets the cat walk to the button without starting the level; that takes a tap.
  if (MapCat* cat = TheCat()) cat->MoveToNextLevelButton(wayPointBeforeBoss, wayPointAfterBoss, level, false);
  Log::Info(Format("Level {0} unlocked!", level - 1));
  if (MapController* map = _map.Get()) map->levelsForUnlocking.clear();
  co_await WaitForSeconds(1);
  SetTakesTaps(true);
  if (buttonAnimator) buttonAnimator->Play("MapButtonPulsing");
}

Routine MapButton::CameraMove() {
  MapController* map = _map.Get();
  MapCat* cat = TheCat();
  if (!map || !cat || !map->chatScrollRect) co_return;
  float start = map->chatScrollRect->horizontalNormalizedPosition();
  float target = map->GetItemPositionForScrollRest(cat->rt.Get());
  // Constant speed, not constant time: from 0.2 to 0.6 takes 0.4 / 0.4 = 1 second, and no distance
  // skips the loop.
  float duration = std::fabs(target - start) / kScrollSpeed;
  map->chatScrollRect->StopMovement();
  for (float elapsed = 0; elapsed < duration; elapsed += Time::deltaTime()) {
    if (MapController* m = _map.Get()) m->SetScrollPosition(start + (target - start) * (elapsed / duration));
    co_await NextFrame();
  }
  // Fetched again because the cat may have gone during the frames waited.
  cat = TheCat();
  if (!cat) co_return;
  int c = cat->currentWayPointIndex, b = wayPointBeforeBoss, a = wayPointAfterBoss;
  // A cat already between the two waypoints stays where it is. With b = 4 and a = 6, c = 2 gives
  // 4, c = 5 gives 5 and c = 8 gives 6.
  int walk = c <= b ? b : (c < a ? c : a);
  cat->MoveToNextLevelButton(walk, a, level, true);
}
