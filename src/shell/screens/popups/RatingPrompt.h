#pragma once
// The in-game rating prompt: asks whether the player enjoys the game and, on
// "Rate", opens the store page of the configuration. The home screen offers it
// from the seventh launch on; it decides nothing else itself.
#include "platform/Engine.h"
#include "platform/ui/UI.h"

class RatingPrompt : public engine::Component {
 public:
  engine::ui::Button* rateButton() const { return rate_.Get(); }
  engine::ui::Button* laterButton() const { return later_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnClickRate();
  void OnClickLater() { gameObject().SetActive(false); }

 private:
  engine::Ref<engine::ui::Button> rate_, later_;
};
