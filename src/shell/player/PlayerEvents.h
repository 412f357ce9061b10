#pragma once
// What the player record tells the screens above it. The list belongs to the
// running engine, so every run (and test) starts with no subscribers.
#include "foundation/Event.h"

struct PlayerEvents {
  // The record's gold, level or name changed: the home screen redraws its figures.
  Event<> figuresChanged{"HomeScreen.UpdateFigures"};

  static PlayerEvents& Of() {
    return engine::Engine::Current().instances().Own<PlayerEvents>([] { return std::make_unique<PlayerEvents>(); });
  }
};
