#pragma once
// The built-in player at every level and challenge the game starts, while the
// menus between them stay the player's (or a tester's script's): each start of
// play gets a fresh built-in player, which prints its one line when the level
// is decided and leaves the run going.
#include "platform/Engine.h"

class AutoPlayer;

class AutoThrower : public engine::Component {
 public:
  float skill = 1;
  void Update() override;

 private:
  engine::Ref<AutoPlayer> player_;
  bool playing_ = false;
};
