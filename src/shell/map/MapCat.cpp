/*
 * Walks the cat along the waypoint list, one neighbour at a time. MoveToNextLevelButton stores the
 * goal and sets Moving; Update steps towards target and, once there, picks the next waypoint or
 * starts Arrive, which goes Idle, waits and may start the level. LateUpdate then puts the skeleton
 * figure over the rectangle that was moved. currentWayPointIndex is the waypoint stood on or being
 * walked to, and it also decides the costume.
 */
#include "shell/map/MapCat.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/StoredSettings.h"
#include "shell/map/MapController.h"
#include "shell/map/MapLayout.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"

using namespace engine;
using namespace engine::ui;

namespace {
// A rectangle at 250 canvas units is at 2.5 in waypoint units.
constexpr float kUnitsPerWorld = 100.0f;
constexpr float kArrived = 0.1f;
}  // namespace

int MapCat::ClampIndex(int index) const {
  // This 0 is no valid index into an empty path, so callers test for emptiness before they read a
  // waypoint.
  if (wayPoints.empty()) return 0;
  if (index < 0 || index >= int(wayPoints.size())) {
    Log::Error(Format("Map waypoint {0} is not on the path (0 to {1})", index, wayPoints.size() - 1));
    // On a path of 5 points, 7 becomes 4 and -1 becomes 0.
    return std::clamp(index, 0, int(wayPoints.size()) - 1);
  }
  return index;
}

Vector2 MapCat::position() const {
  const RectTransform* r = rt.Get();
  return r ? r->anchoredPosition / kUnitsPerWorld : Vector2{0, 0};
}

void MapCat::PlaceAt(Vector2 p) {
  if (RectTransform* r = rt.Get()) r->anchoredPosition = p * kUnitsPerWorld;
}

void MapCat::SetPositionOnStart(int wayPointIndex) {
  // The key's presence counts, not its value: until it is written below, the cat starts at the
  // first waypoint whatever was asked for.
  if (!StoredSettings::HasKey(keys::kFirstMap)) {
    Log::Info("first key");
    wayPointIndex = 0;
  }
  if (wayPoints.empty()) return;
  currentWayPointIndex = ClampIndex(wayPointIndex);
  PlaceAt(wayPoints[size_t(currentWayPointIndex)]);
  ApplyCountrySkin();
  if (MapController* map = mapController.Get()) map->ScrollTo(rt.Get());
  StoredSettings::SetInt(keys::kFirstMap, 0);
}

void MapCat::MoveToNextLevelButton(int levelPointIndex, int onCompleteLevelPosition, int level,
                                   bool openOnComeToTarget) {
  _targetWayPointIndex = ClampIndex(levelPointIndex);
  _onCompleteLevelPosition = ClampIndex(onCompleteLevelPosition);
  _level = level;
  _openOnComeToTarget = openOnComeToTarget;
  // With no way to walk, the arrival still runs, so the sound and the level start are not lost.
  if (_targetWayPointIndex == currentWayPointIndex) {
    Log::Info("OnTarget");
    StartRoutine(Arrive());
    return;
  }
  mapCatState = MapCatState::Moving;
  // The walk begins at the current waypoint, not the next one, so a cat stopped between two points
  // first returns to the path.
  if (!wayPoints.empty()) target = wayPoints[size_t(ClampIndex(currentWayPointIndex))];
}

void MapCat::SetSkin(Countries country) {
  // Boss keeps the costume the cat already wears.
  if (country == Countries::Boss || !catSkeletonAnimation) return;
  if (const char* skin = Cat::SkinOf(country)) catSkeletonAnimation->SetSkin(skin);
}

void MapCat::ApplyCountrySkin() { SetSkin(CountryOfWayPoint(currentWayPointIndex)); }

void MapCat::OnEnable() {
  // A walk cut short by the map closing does not go on when it opens again.
  mapCatState = MapCatState::Idle;
}

void MapCat::Update() {
  if (mapCatState != MapCatState::Moving || wayPoints.empty()) return;
  Vector2 at = position();
  Vector2 to = target - at;
  float step = movingSpeed * Time::deltaTime();
  float length = std::sqrt(to.x * to.x + to.y * to.y);
  // The last step lands on the waypoint instead of passing it.
  at = length <= step ? target : at + to / std::max(length, 1e-6f) * step;
  PlaceAt(at);
  if (MapController* map = mapController.Get()) map->SetScrollPosition(map->GetItemPositionForScrollRest(rt.Get()));
  Vector2 left = target - at;
  if (std::sqrt(left.x * left.x + left.y * left.y) >= kArrived) return;
  // Going from 2 to 5 passes 3, 4 and 5. The index moves on as each stretch begins, so the costume
  // changes when the cat leaves a waypoint, not when it reaches the next.
  if (currentWayPointIndex < _targetWayPointIndex) {
    ++currentWayPointIndex;
    target = wayPoints[size_t(currentWayPointIndex)];
  } else if (currentWayPointIndex > _targetWayPointIndex) {
    --currentWayPointIndex;
    target = wayPoints[size_t(currentWayPointIndex)];
  } else {
    StartRoutine(Arrive());
  }
  ApplyCountrySkin();
}

Routine MapCat::Arrive() {
  if (SettingsManager::Instance().isSoundTurnedOn && weowSource) weowSource->Play();
  // Must come before the wait: while Moving lasts, Update would start another Arrive in each frame
  // at the goal.
  mapCatState = MapCatState::Idle;
  if (MapController* map = mapController.Get()) map->ScrollTo(rt.Get());
  co_await WaitForSeconds(1);
  if (!_openOnComeToTarget) co_return;
  if (MapController* map = mapController.Get()) map->StartLevel(_level);
  if (wayPoints.empty()) co_return;
  // The cat is put at the waypoint stored for after the level, so the next walk begins from there.
  currentWayPointIndex = _onCompleteLevelPosition;
  PlaceAt(wayPoints[size_t(currentWayPointIndex)]);
}

void MapCat::LateUpdate() {
  // The figure is a world object: it stands where the cat's rectangle is on the scrolled map.
  MapController* map = mapController.Get();
  SkeletonAnimation* figure = catSkeletonAnimation.Get();
  const RectTransform* r = rt.Get();
  if (!map || !figure || !r || !map->chatScrollRect) return;
  ScrollRect& scroll = *map->chatScrollRect;
  float travel = std::max(0.0f, scroll.contentWidth() - scroll.viewportWidth());
  // Measured from the viewport's centre. With content 3000 wide, a viewport of 1000 and scroll
  // 0.5, travel is 2000 and the left edge is at -500 - 1000 = -1500, so a cat at 1700 appears at
  // 200.
  float contentLeft = -scroll.viewportWidth() * 0.5f - scroll.horizontalNormalizedPosition() * travel;
  Vector2 canvasAt{contentLeft + r->anchoredPosition.x, r->anchoredPosition.y};
  const Transform& canvas = scroll.transform().parent() ? *scroll.transform().parent() : scroll.transform();
  // Half the height is taken off so that the figure stands on the lower edge of a rectangle with a
  // centred pivot.
  Vector3 world = canvas.TransformPoint({canvasAt.x, canvasAt.y - r->size().y * 0.5f, 0});
  figure->transform().SetPosition({world.x, world.y, 0});
}
