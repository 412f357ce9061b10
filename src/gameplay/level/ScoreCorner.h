#pragma once
// Score, gold and lives drawn in the top-left corner until the game screen exists.
#include "platform/Engine.h"

namespace engine {
class WorldText;
}

class ScoreCorner : public engine::Component {
 public:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::WorldText> text_;
  int shownScore_ = -1, shownGold_ = -1, shownLives_ = -1;
};
