#pragma once
// One level on the map: its chain while locked, the unlock animation when the
// last win opened it, and the tap that sends the cat walking to it.
#include "gameplay/cat/Cat.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"

namespace engine {
class Animator;
}

class MapController;
class MapCat;

class MapButton : public engine::Component {
 public:
  int level = 1;
  engine::Ref<engine::Animator> buttonAnimator;
  engine::Ref<engine::GameObject> lockChain;
  int wayPointBeforeBoss = 0;
  int wayPointAfterBoss = 1;
  Countries country = Countries::USA;
  engine::Vector3 scale{1, 1, 1};

  // Joins the map's lock checks; called once the button's fields are set.
  void Attach(MapController& map);

  void Start() override;

  void CheckLevelsLocking();
  void CheckForActiveLevel();
  void OnButtonPressed();
  void PlayUnlockAnimation();

 private:
  engine::ui::Button* button() const;
  MapCat* TheCat() const;
  void SetTakesTaps(bool takes);
  engine::Routine UnlockSequence();
  engine::Routine CameraMove();
  engine::Ref<MapController> _map;
};
