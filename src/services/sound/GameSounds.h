#pragma once
// The sounds of the sound manager that other parts ask for. The sound manager
// provides this (Provided<GameSounds>); until it does, each call is a debug line.
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

class GameSounds {
 public:
  virtual ~GameSounds() = default;
  // A weapon hit a piece of food.
  virtual void PlayFoodHitting() { LogNotYetInGame("SoundManager.PlayFoodHitting"); }
  // The sound switch changed: the background music follows it.
  virtual void UpdateMusicVolume() { LogNotYetInGame("SoundManager.UpdateMusicVolume"); }

  static GameSounds& Default() {
    static GameSounds logging;
    return logging;
  }
};
