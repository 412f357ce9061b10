#pragma once
// The base of every full screen: showing activates its object (with the
// screen sound when it was hidden), hiding deactivates it; screens extend both.
#include "platform/Engine.h"
#include "services/sound/GameSounds.h"

class BaseScreen : public engine::Component {
 public:
  virtual void Hide() { gameObject().SetActive(false); }
  virtual void Show() {
    if (!gameObject().activeSelf()) Provided<GameSounds>::Get().PlayScreenSound();
    gameObject().SetActive(true);
  }
};
