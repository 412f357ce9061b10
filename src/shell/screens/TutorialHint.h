#pragma once
// The first play's hint: "Tap to throw!" over the level while the level
// controller's isTutorialComplete is down and a food turns; the player's first
// tap puts it up for good.
#include "platform/Engine.h"
#include "platform/ui/UI.h"

class TutorialHint : public engine::Component {
 public:
  engine::ui::Text* hint() const { return hint_.Get(); }
  bool shown() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::GameObject> panel_;
  engine::Ref<engine::ui::Text> hint_;
  int subscription_ = 0;
};
