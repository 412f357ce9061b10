#pragma once
// The cat on the level map: it walks the map's waypoints to a chosen level, wears
// the costume of the place it stands in, and starts the level when it arrives.
// Waypoints are in the map content's units over 100 (world units), as is its speed.
#include <vector>

#include "foundation/SingleInstance.h"
#include "gameplay/cat/Cat.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/UI.h"

class MapController;

class MapCat : public SingleInstance<MapCat> {
 public:
  enum class MapCatState { Idle = 0, Moving = 1 };

  static MapCat* Instance() { return Find(); }

  float movingSpeed = 10;
  MapCatState mapCatState = MapCatState::Idle;
  engine::Ref<engine::SkeletonAnimation> catSkeletonAnimation;
  engine::Ref<engine::AudioSource> weowSource;
  engine::Ref<MapController> mapController;
  std::vector<engine::Vector2> wayPoints;
  int currentWayPointIndex = 0;
  engine::Vector2 target{0, 0};
  // The cat's rectangle on the map's content; the figure is drawn where it is.
  engine::Ref<engine::ui::RectTransform> rt;

  void SetPositionOnStart(int wayPointIndex);
  void MoveToNextLevelButton(int levelPointIndex, int onCompleteLevelPosition, int level, bool openOnComeToTarget);
  void SetSkin(Countries country);
  int targetWayPointIndex() const { return _targetWayPointIndex; }

  void Update() override;
  void LateUpdate() override;
  void OnEnable() override;

  static void Describe(engine::Fields<MapCat>& f) {
    f.Field("movingSpeed", &MapCat::movingSpeed)
        .Field("catSkeletonAnimation", &MapCat::catSkeletonAnimation)
        .Field("weowSource", &MapCat::weowSource);
  }

 private:
  engine::Vector2 position() const;
  void PlaceAt(engine::Vector2 p);
  int ClampIndex(int index) const;
  void ApplyCountrySkin();
  engine::Routine Arrive();
  int _targetWayPointIndex = 0;
  int _onCompleteLevelPosition = 0;
  int _level = 1;
  bool _openOnComeToTarget = false;
};
